// Sending: the choice of transport, the chat request's headers and address, and the GET of the maker's
// other services.
#include "chat/RequestSockets.h"

#include "state/Globals.h"
#include "app/MainWin.h"
#include "chat/core/Charsets.h"
#include "chat/ChatGlobals.h"
#include "chat/core/Models.h"
#include "chat/core/RequestBody.h"
#include "imagegen/ImageGenerateWin.h"
#include "imagegen/ImageGlobals.h"
#include "imagegen/core/ImageRequest.h"
#include "platform/Http.h"
#include "platform/ServiceHeaders.h"
#include "platform/Text.h"
#include "service/ServiceGlobals.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

namespace {

// The address of a chat to the maker's proxy is used when the user's own is shorter than this.
constexpr qsizetype OWN_ADDRESS_LENGTH = 5;

// Any proxy address shorter than five characters, the empty one included, counts as none of the
// user's own, so the chat goes to the hidden proxy address instead.
bool goesToMakersProxy() { return Globals::CurrentProxyServer.size() < OWN_ADDRESS_LENGTH; }

} // namespace

namespace chat {

// The checks run in a fixed order: a pending endpoint-test chat decides alone, then the key's
// protection, and only then the probe's verdict in `HttpsEnabled`.
bool chatUsesTls()
{
    using namespace Globals;
    // The endpoint test's chat goes by TLS only at its "https" stage (and only when TLS is usable); over
    // plain HTTP it carries no key (see RequestSocket::Post).
    const testrequests::Tag test = testrequests::pendingTag(RequestKind::Post);
    // A test chat ignores the key rule below: at any stage but "https", or with TLS unusable, it
    // goes over plain HTTP.
    if (test.isTest())
        return HttpsEnabled && Text::equals(test.stage, u"https"_s);
    // The key is the user's secret: to the maker's proxy it travels only encrypted, unless the proxy is
    // this machine. (An address the user typed is sent as typed.)
    if (!HttpsEnabled && goesToMakersProxy() && !APIKey.isEmpty() && !Http::isLoopbackAddress(CurrentHiddenProxyServer))
        return true;
    return HttpsEnabled;
}

QString chatAddress(bool tls)
{
    if (!goesToMakersProxy())
        return Globals::CurrentProxyServer;
    QString address = Globals::CurrentHiddenProxyServer;
    if (tls) {
        const qsizetype at = Text::indexOf(address, u"http://"_s);
        if (at >= 0)
            address.replace(at, 7, u"https://"_s);
    }
    return address;
}

namespace {

// A function-local static pair (inactivity wait, overall deadline), 30 s and 2 min, so that
// ScopedBackgroundTimeouts can swap both at once.
std::pair<std::chrono::milliseconds, std::chrono::milliseconds>& backgroundTimeouts()
{
    static std::pair<std::chrono::milliseconds, std::chrono::milliseconds> timeouts{std::chrono::seconds(30),
                                                                                    std::chrono::minutes(2)};
    return timeouts;
}

} // namespace

// Chats and images get a body cap of 16 × 1024 × 1024 = 16,777,216 bytes and zero for both waits.
// Every other kind gets the socket's default cap and the background waits, read at each call so a
// scoped change takes effect on the next request.
RequestLimits requestLimits(RequestKind kind)
{
    if (kind == RequestKind::Post || kind == RequestKind::Image)
        return {16 * 1024 * 1024, std::chrono::milliseconds(0), std::chrono::milliseconds(0)};
    return {HttpRequestSocket::DefaultMaxBodyBytes, backgroundTimeouts().first, backgroundTimeouts().second};
}

// `std::exchange` saves the old pair and installs the new one in one step; the destructor puts the
// saved pair back, so nested scopes unwind in reverse order.
ScopedBackgroundTimeouts::ScopedBackgroundTimeouts(std::chrono::milliseconds inactivity,
                                                   std::chrono::milliseconds deadline)
    : m_previous(std::exchange(backgroundTimeouts(), {inactivity, deadline}))
{}

ScopedBackgroundTimeouts::~ScopedBackgroundTimeouts() { backgroundTimeouts() = m_previous; }

HttpHeaderList chatRequestHeaders() { return chatRequestHeaders(Globals::CurrentPrompt); }

// The header order here is the order they are set on the request. Without `OverridePOST` the
// proxy's headers go out: Temperature is left out for a table model id, and Text-Encoding is added
// only when the charset names one. With it, the key goes as a Bearer token instead.
HttpHeaderList chatRequestHeaders(const QString& currentPrompt)
{
    using namespace Globals;
    HttpHeaderList h;
    if (!Text::isTrue(OverridePOST)) {
        h.append("AI-Model", CurrentAiModel.toUtf8());
        h.append(ServiceHeaders::shared());
        h.append("API-Key", APIKey.toUtf8());
        h.append("URL-Encoded", "false");
        h.append("Tokens", QByteArray::number(MaxTokens));
        h.append("Initial-Prompt", FormatPrompt(InitialPrompt).toUtf8());
        h.append("Standard-POST", "False");
        if (const auto encoding = textEncodingHeader(UserCharset))
            h.append("Text-Encoding", encoding->toUtf8());
        if (!isTableModelId(CurrentAiModel))
            h.append("Temperature", Temperature.toUtf8());
        // Only a wholly empty proxy address adds the prompt and the user's details. An address of
        // one to four characters still goes to the hidden proxy (see goesToMakersProxy), but
        // without these headers.
        if (CurrentProxyServer.isEmpty()) {
            // The prompt travels in the charset's bytes, as the body's messages do.
            h.append("Current-Prompt", proxyText(FormatPrompt(currentPrompt)));
            h.append("Theme", CurrentTheme.toUtf8());
            h.append("Speech-Enabled", EnableSpeakResponse.toUtf8());
            h.append("Email", CurrentHiddenUserEmail.toUtf8());
            h.append("Usage-Level", UsageLevelPublic.toUtf8());
        }
    } else {
        h.append("Authorization", (u"Bearer "_s + APIKey).toUtf8());
        h.append(ServiceHeaders::shared());
        h.append("Initial-Prompt", FormatPrompt(InitialPrompt).toUtf8());
        h.append("Standard-POST", OverridePOST.toUtf8());
    }
    return h;
}

} // namespace chat

namespace Globals {

void POSTStandard() { POSTStandard(chat::currentSend()); }

// The transport is chosen anew for each send. The socket is parented to the application and is not
// kept here; its reply handlers call deleteLater on it.
void POSTStandard(const chat::ChatSend& send)
{
    QObject* app = QCoreApplication::instance();
    RequestSocket* socket = chat::chatUsesTls() ? static_cast<RequestSocket*>(new HTTPSSocket(app))
                                                : static_cast<RequestSocket*>(new MyHTTPSocket(app));
    socket->Post(send);
}

} // namespace Globals

namespace {
// Every RequestSocket adds itself here on construction and removes itself on destruction, so the
// list holds exactly the live ones.
QList<const RequestSocket*>& liveSockets()
{
    static QList<const RequestSocket*> sockets;
    return sockets;
}
} // namespace

RequestSocket::RequestSocket(bool tls, QObject* parent) : HttpRequestSocket(parent), m_tls(tls)
{
    liveSockets().append(this);
    setSecure(tls);
    connect(this, &HttpRequestSocket::connected, this, &RequestSocket::Event_Connected);
    connect(this, &HttpRequestSocket::receiveProgress, this, &RequestSocket::Event_ReceiveProgress);
    connect(this, &HttpRequestSocket::headersReceived, this, &RequestSocket::Event_HeadersReceived);
    connect(this, &HttpRequestSocket::error, this, &RequestSocket::Event_Error);
    connect(this, &HttpRequestSocket::pageReceived, this, &RequestSocket::Event_PageReceived);
}

RequestSocket::~RequestSocket() { liveSockets().removeOne(this); }

// A socket counts while its transfer is busy and also while its reply handler runs
// (`m_handlingReply`). Sockets of the same kind as `kind` never count.
bool RequestSocket::otherRequestInFlight(RequestKind kind)
{
    for (const RequestSocket* socket : liveSockets()) {
        if ((socket->isBusy() || socket->m_handlingReply) && socket->m_kind != kind)
            return true;
    }
    return false;
}

// Must run after `RequestType` is set, since the kind, the test tag taken for it and the limits
// all follow from it. The limits are applied before the request goes out.
void RequestSocket::rememberRequest()
{
    m_kind = Globals::RequestType;
    m_testTag = testrequests::takeTag(m_kind);
    const chat::RequestLimits limits = chat::requestLimits(m_kind);
    setMaxBodyBytes(limits.maxBodyBytes);
    setInactivityTimeout(limits.inactivity);
    setDeadline(limits.deadline);
}

void RequestSocket::Post() { Post(chat::currentSend()); }

// `CurrentAiModel` is set before the body and the headers are built, because both read it. The
// user labels are marked here and restored by the next appended message or by a failed reply.
void RequestSocket::Post(const chat::ChatSend& send)
{
    using namespace Globals;
    m_send = send;
    GotServerUsage = false;
    MarkUserLabels();
    CurrentAiModel = EffectiveChatModel();
    const chat::Peer peer = chat::currentPeer();
    QString trace;
    setPostContent(chat::requestBody(peer, CurrentAiModel, send.messages, &trace), u"application/json"_s);
    ShowDebugRequestTrace(trace);
    clearRequestHeaders();
    // The endpoint test's plain-HTTP chat tests the transport, not the user's account: it sends no key to
    // another machine.
    const QString address = chat::chatAddress(m_tls);
    // The pending tag is read here, before rememberRequest takes it. For a test over plain HTTP to
    // a non-loopback address, Authorization is skipped entirely and API-Key is sent empty.
    const bool withoutKey =
        testrequests::pendingTag(RequestKind::Post).isTest() && !m_tls && !Http::isLoopbackAddress(address);
    for (const auto& [name, value] : chat::chatRequestHeaders(send.currentPrompt)) {
        const QString header = QString::fromLatin1(name);
        if (withoutKey && Text::equals(header, u"Authorization"_s))
            continue;
        setRequestHeader(header, withoutKey && Text::equals(header, u"API-Key"_s) ? QByteArray() : value);
    }
    // Set before rememberRequest, which reads the kind from it.
    RequestType = RequestKind::Post;
    MainWin::instance().Status->setText(u"Connecting to server..."_s);
    rememberRequest();
    post(address);
}

// As in Post, the test flag is read before rememberRequest takes the image tag, so only a request
// made while the test's tag is pending carries the test's picture and address.
void RequestSocket::GenerateImage()
{
    ImageGenerateWin& window = ImageGenerateWin::instance();
    // The test's picture and address go only with the test's own request, never with a user's Generate
    // made while a test runs.
    const bool test = testrequests::pendingTag(RequestKind::Image).isTest();
    const imagegen::ImageRequest request =
        imagegen::imageRequest(window.ImagePrompt->text(), Globals::SetImageSize(), m_tls, test);
    clearRequestHeaders();
    setRequestHeaders(request.headers);
    setPostContent(request.body, u"application/json"_s);
    Globals::RequestType = RequestKind::Image;
    window.ImageGenerationStatus->setText(u"Connecting to server..."_s);
    rememberRequest();
    post(request.address);
}

// The kind comes from the `RequestType` the caller set beforehand. For a date check the first
// status text is at once replaced.
void RequestSocket::GetURL(const QString& url)
{
    QLabel* status = MainWin::instance().Status;
    status->setText(u"Connecting to server..."_s);
    if (Globals::RequestType == RequestKind::Date)
        status->setText(u"Checking date..."_s);
    rememberRequest();
    get(url);
}

namespace Globals {

// Uses the same model choice as Post, through EffectiveChatModel, and shows its trace in the debug
// window.
QString BuildChatMessagesJSON()
{
    QString trace;
    const QString json = chat::messagesJson(EffectiveChatModel(), &trace);
    ShowDebugRequestTrace(trace);
    return json;
}

} // namespace Globals
