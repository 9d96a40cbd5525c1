/*
 * Runs one HTTP/1.1 request at a time over a TcpConnection. A start call (Get, GetHeaders,
 * Download, Grab, Resume) resets the state and connects, and onConnected frames and sends the
 * request. A ResponseReader parses the reply and calls back into onHeader, AddToFile, FinishFile
 * or onReaderFailed, and the body goes to Buffer in memory or to File. Redirects and authorization
 * reconnect while keeping the settings, and two single-shot timers end a request that idles or
 * runs too long. A slot may cancel or restart this object during any emit, so m_generation changes
 * on each connect and end and is rechecked after emits.
 */
#include "webclient/core/BasicHTTP.h"

#include "imagegen/core/ImageFiles.h"
#include "platform/Http.h"
#include "platform/TcpConnection.h"
#include "platform/Text.h"
#include "settings/core/DataFolders.h"
#include "state/Globals.h"
#include "webclient/core/HTTPModule.h"
#include "webclient/core/RequestFraming.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A recognised header's value: the part before ";", trimmed, unquoted, trimmed.
QByteArray normalised(const QByteArray& value)
{
    const qsizetype semicolon = value.indexOf(';');
    return HTTPModule::Unquote((semicolon < 0 ? value : value.first(semicolon)).trimmed()).trimmed();
}

// Only these statuses let a Location header lead anywhere; a Location on 200 or 300 is ignored.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

// Owns the socket and both timers. The reader's callbacks are bound here once and route every
// reply into this object.
BasicHTTP::BasicHTTP(QObject* parent)
    : QObject(parent), m_socket(std::make_unique<TcpConnection>()), m_inactivity(std::make_unique<QTimer>()),
      m_deadline(std::make_unique<QTimer>())
{
    // touch restarts the inactivity timer on each sign of life, while the deadline starts only
    // with a request; both end in onTimeout.
    m_inactivity->setSingleShot(true);
    connect(m_inactivity.get(), &QTimer::timeout, this, &BasicHTTP::onTimeout);
    m_deadline->setSingleShot(true);
    // A child by name, so a test can bring the deadline forward instead of waiting for it.
    m_deadline->setParent(this);
    m_deadline->setObjectName(QStringLiteral("deadline"));
    connect(m_deadline.get(), &QTimer::timeout, this, &BasicHTTP::onTimeout);
    connect(m_socket.get(), &TcpConnection::connected, this, &BasicHTTP::onConnected);
    connect(m_socket.get(), &TcpConnection::dataReceived, this, &BasicHTTP::onData);
    connect(m_socket.get(), &TcpConnection::bytesWritten, this, &BasicHTTP::touch);
    connect(m_socket.get(), &TcpConnection::failed, this, &BasicHTTP::onSocketFailed);
    m_reader.events.headerEndFound = [this] { emit ProgressChange(u"Receiving Data..."_s); };
    m_reader.events.interim = [this](int status, const HTTPHeaders& headers) {
        emit GotHeaders(status, headers, true, false);
    };
    m_reader.events.header = [this](int status, const HTTPHeaders& headers) { return onHeader(status, headers); };
    m_reader.events.body = [this](QByteArrayView data) { AddToFile(data); };
    m_reader.events.complete = [this] { FinishFile(); };
    m_reader.events.failed = [this](ResponseReader::Failure failure) { onReaderFailed(failure); };
}

BasicHTTP::~BasicHTTP() = default;

// Reads at most eight bytes. A file that can't be opened or is shorter is not a PNG, and only the
// first four bytes are compared.
bool BasicHTTP::LooksLikePng(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(8);
    return head.size() == 8 && static_cast<unsigned char>(head[0]) == 137 && head.sliced(1, 3) == "PNG";
}

// --- Starting

bool BasicHTTP::ParseURL(const QString& address)
{
    // The parts are copied to the public fields before `ok` is checked, so a bad URL still
    // overwrites User, Pass and the server fields. The proxy must be set before this runs, since
    // it is an input here.
    m_url = HttpUrl::ParseURL(address, ProxyAddress, ProxyPort);
    User = m_url.User;
    Pass = m_url.Pass;
    ServerAddress = m_url.ServerAddress;
    ServerPort = m_url.ServerPort;
    ServerPath = m_url.ServerPath;
    if (!m_url.ok) {
        fail([this] { emit OperationError(u"Bad URL!"_s, true); });
        return false;
    }
    OriginalURL = QString::fromUtf8(m_url.OriginalURL);
    CookieDomain = m_url.CookieDomain;
    CookiePath = m_url.CookiePath;
    Path = m_url.Path;
    return true;
}

void BasicHTTP::Init()
{
    // A POST without form data is sent as GET. While RememberSettings is set, by Redirect and
    // Authorize, the body mode, file, resume size and open stream survive. It is cleared below, so
    // it lasts for one Init only.
    if (Command.isEmpty())
        Command = u"GET"_s;
    else if (FormData.isEmpty() && Text::equals(Command, u"POST"))
        Command = u"GET"_s;
    EndLine.clear();
    Buffer.clear();
    Type.clear();
    Size = 0;
    if (!RememberSettings) {
        Mode = BodyMode::Memory;
        ResumeSize = 0;
        File.clear();
        closeStream();
        m_imageFile = false;
    }
    if (BufferSize == 0)
        BufferSize = 32768;
    if (Client.isEmpty())
        Client = "BasicHTTP/1.0";
    RememberSettings = false;
    HeaderReceived = false;
    Connected = false;
    IsChunked = false;
    ViaGrab = Kind == RequestKind::Date || Kind == RequestKind::TokenPw || Kind == RequestKind::UsageAlert;
    m_written = 0;
}

bool BasicHTTP::begin(const QString& url)
{
    // A running request is cancelled first. m_origin keeps the first host so that Redirect can
    // tell when a hop leaves it.
    abandon();
    Kind = Globals::RequestType;
    TestTag = testrequests::takeTag(Kind);
    m_redirects = 0;
    m_credentialsAllowed = true;
    TimedOut = false;
    if (!ParseURL(url))
        return false;
    m_origin = m_url.HostHeader();
    Init();
    return true;
}

void BasicHTTP::Get(const QString& url)
{
    if (!begin(url))
        return;
    if (Kind == RequestKind::Image)
        prepareImageFile();
    startConnection(u"Connecting To Server..."_s);
}

void BasicHTTP::startConnection(const QString& progress)
{
    // A redirect goes on within the deadline of the request that led to it.
    if (!m_active)
        m_deadline->start(DeadlineMs);
    m_active = true;
    // A ProgressChange slot may cancel or restart this object; the changed generation then stops
    // this older start before it connects.
    const quint64 generation = ++m_generation;
    emit ProgressChange(progress);
    if (generation != m_generation)
        return;
    // Stopping the reader keeps bytes from an earlier reply from being parsed as this one's.
    m_reader.stop();
    m_socket->connectTo(QString::fromUtf8(m_url.ConnectHost), static_cast<quint16>(m_url.ConnectPort));
    touch();
}

void BasicHTTP::prepareImageFile()
{
    const imagegen::ImageFiles files{DataFolders::tempDataFolder()};
    if (!imagegen::ownFolders(files).isEmpty())
        return; // without the folders the image is kept in memory
    // Beside the two kept images, which change only once the download is accepted as an image: a refused or
    // broken reply leaves both as they were.
    File = files.incoming();
    if (!openStream(false)) {
        File.clear();
        return;
    }
    Mode = BodyMode::File;
    // An image is buffered in pieces of at least 4096 bytes, even if BufferSize was set smaller.
    BufferSize = std::max<qint64>(BufferSize, 4096);
    m_imageFile = true;
}

// --- Ending

void BasicHTTP::endConnection()
{
    // Bumping the generation makes every emit still on the stack see a new value and return
    // without touching the object.
    ++m_generation;
    m_active = false;
    Connected = false;
    m_inactivity->stop();
    m_deadline->stop();
    m_socket->abort();
    m_reader.stop();
}

void BasicHTTP::abandon()
{
    if (m_active)
        Cancel();
}

void BasicHTTP::Cancel()
{
    // Whether a request was running is read before endConnection clears m_active.
    const bool active = m_active;
    endConnection();
    closeStream();
    // An image download cut short never stays behind to be taken for an image.
    if (active && m_imageFile)
        QFile::remove(File);
    m_imageFile = false;
    ServerAddress.clear();
    ServerPath.clear();
    ServerPort = 0;
}

// Buffered body bytes are saved while the stream is still open. The report and Cancelled come only
// after Cancel, so their slots find the object idle and may start a new request.
void BasicHTTP::fail(const std::function<void()>& report)
{
    // What arrived stays in a download's file.
    if (Mode == BodyMode::File && HeaderReceived && !Buffer.isEmpty())
        writeOut();
    Cancel();
    report();
    emit Cancelled();
}

void BasicHTTP::Stop()
{
    // The same flush as fail, but a deliberate stop emits no error and no Cancelled.
    if (Mode == BodyMode::File && HeaderReceived && !Buffer.isEmpty())
        writeOut();
    Cancel();
    emit ProgressChange(u"Message Aborted"_s);
}

void BasicHTTP::Redirect(const QString& url)
{
    if (!ParseURL(url))
        return;
    // This flag is reset only by begin, so once a hop leaves the first host, a later hop back
    // still sends no credentials.
    if (m_url.HostHeader() != m_origin)
        m_credentialsAllowed = false; // the key and the e-mail address never follow to another host or port
    RememberSettings = true;
    Init();
    startConnection(u"Looking Up Host..."_s);
}

// --- The connection

void BasicHTTP::touch()
{
    if (m_active)
        m_inactivity->start(InactivityTimeoutMs);
}

void BasicHTTP::onTimeout()
{
    if (!m_active)
        return;
    // The idle timeout and the deadline both report as TCPError Unreachable; TimedOut lets a
    // caller tell them from a real failure.
    TimedOut = true;
    fail([this] { emit TCPError(TcpConnection::Unreachable); });
}

void BasicHTTP::onConnected()
{
    if (!m_active)
        return;
    touch();
    Connected = true;
    const quint64 generation = m_generation;
    // Only English and Slovenian get a waiting message.
    if (Text::equals(Globals::Language, u"English"))
        emit ProgressChange(u"Waiting For Reply..."_s);
    else if (Text::equals(Globals::Language, u"Slovenian"))
        emit ProgressChange(u"\u00BBakam na odgovor..."_s);
    if (generation != m_generation)
        return;
    SendRequest();
    if (generation != m_generation)
        return;
    // Emitted after the request is written, and only if nothing cancelled the object in between.
    emit SockConnected();
}

void BasicHTTP::SendRequest()
{
    RequestFraming::Request request;
    request.kind = Kind;
    request.path = Path;
    request.host = m_url.HostHeader();
    request.client = Client;
    request.extras = Extras;
    request.formData = FormData;
    request.sendFormAfter = SendFormAfter;
    request.headRequest = Text::equals(Command, u"HEAD");
    request.credentialsAllowed = m_credentialsAllowed;
    // The user's key never crosses the network in clear: only to this machine, and never through a proxy
    // elsewhere.
    const auto loopback = [](const QByteArray& host) {
        return Http::isLoopbackAddress(u"http://"_s + QString::fromUtf8(host));
    };
    request.keyAllowed = loopback(ServerAddress) && (ProxyAddress.isEmpty() || loopback(ProxyAddress));
    webclient::FillRequestSettings(request, FromWindows, TestTag.isTest());
    // True only when there was a key to send and it was held back.
    KeyWithheld = (!request.keyAllowed || !request.credentialsAllowed) && !request.apiKey.isEmpty();
    const QByteArray text = RequestFraming::Build(request);
    // Build may rewrite the path and form data, so the framed versions are kept for a redirect or
    // re-authorization.
    Path = request.path;
    FormData = request.formData;
    if (text.isEmpty()) {
        fail([this] { emit OperationError(u"Nothing To Send!"_s, true); });
        return;
    }
    // The reader expects no body only for a HEAD of these kinds.
    const bool head =
        request.headRequest && (Kind == RequestKind::Get || Kind == RequestKind::Date || Kind == RequestKind::TokenPw);
    m_reader.maxBodyBytes = MaxBodySize;
    m_reader.start(head);
    m_socket->write(text);
}

void BasicHTTP::onData(const QByteArray& data)
{
    // Bytes that arrive after an end, or before the connection is up, are dropped.
    if (!m_active || !Connected)
        return;
    touch();
    m_reader.feed(data);
}

void BasicHTTP::onSocketFailed(int code)
{
    if (!m_active)
        return;
    Connected = false;
    // A close after the request was sent may be how the reply marks its end, so the reader
    // decides. Any other failure ends the request with the socket's code.
    if (code == TcpConnection::ClosedByPeer && m_reader.started())
        m_reader.peerClosed(); // ends the body, or reports what was cut short
    else
        fail([this, code] { emit TCPError(code); });
}

void BasicHTTP::onReaderFailed(ResponseReader::Failure failure)
{
    switch (failure) {
    case ResponseReader::Failure::BadResponse:
        fail([this] { emit OperationError(u"Bad Response!"_s, true); });
        break;
    case ResponseReader::Failure::BodyTooLarge:
        fail([this] { emit OperationError(u"Response Too Large!"_s, true); });
        break;
    case ResponseReader::Failure::Truncated:
    case ResponseReader::Failure::ClosedBeforeHeader:
        fail([this] { emit TCPError(TcpConnection::ClosedByPeer); });
        break;
    }
}

// --- The reply

bool BasicHTTP::onHeader(int status, const HTTPHeaders& headers)
{
    // Each step that returns false ends this reply's handling. The status is checked first, so a
    // refused reply reads no fields. The length is taken before the fields, so Content-Range fills
    // only a Size that is still 0.
    HeaderReceived = true;
    EndLine = m_reader.endLine();
    if (!acceptStatus(status, headers))
        return false;
    takeBodyLength();
    QByteArray location;
    if (!readFields(status, headers, location) || !reportHeaders(status, headers))
        return false;
    if (!location.isEmpty() && !followLocation(location))
        return false;
    return prepareBody(status, headers);
}

bool BasicHTTP::acceptStatus(int status, const HTTPHeaders& headers)
{
    // Accepts 100–399 except 101, plus 401 so a challenge can be answered. A 404 or 500 emits
    // ProtocolError and ends the request.
    if (((status >= 100 && status <= 399) || status == 401) && status != 101)
        return true;
    const QString content = QString::fromUtf8(headers.Get("Content"));
    const QString url = QString::fromUtf8(headers.Get("url"));
    // The lambda captures by reference, which holds because fail calls it at once.
    fail([&] { emit ProtocolError(status, headers, content, url); });
    return false;
}

void BasicHTTP::takeBodyLength()
{
    // Size is the whole file's length: resuming after 1000 bytes with a Content-Length of 500
    // gives 1500. Chunked and close-delimited bodies leave it 0.
    Size = m_reader.framing() == ResponseReader::Framing::Length ? m_reader.contentLength() + ResumeSize : 0;
    IsChunked = m_reader.framing() == ResponseReader::Framing::Chunked;
}

bool BasicHTTP::readFields(int status, const HTTPHeaders& headers, QByteArray& location)
{
    const quint64 generation = m_generation;
    for (qsizetype i = 0; i < headers.Count(); ++i) {
        const QByteArray& name = headers.Field(i);
        const QByteArray& raw = headers.Value(i);
        if (HTTPModule::EqualsIgnoringCase(name, "Content-Type")) {
            Type = QString::fromLatin1(normalised(raw));
        } else if (HTTPModule::EqualsIgnoringCase(name, "Content-Range")) {
            if (Size == 0)
                Size = HTTPModule::LeadingNumber(HTTPModule::GetAfter(normalised(raw), "/"));
        } else if (HTTPModule::EqualsIgnoringCase(name, "Location")) {
            if (isRedirect(status))
                location = raw.trimmed();
        } else if (HTTPModule::EqualsIgnoringCase(name, "Set-Cookie")) {
            HTTPCookie cookie;
            if (cookie.Parse(raw, CookieDomain, CookiePath, ServerPath)) {
                emit CookieReceived(cookie, cookie.Expired());
                // A CookieReceived slot may have cancelled or restarted the object; the remaining
                // headers are then skipped.
                if (generation != m_generation)
                    return false;
            }
        } else if (HTTPModule::EqualsIgnoringCase(name, "WWW-Authenticate") && NeedAuthorization) {
            // Asked only when a handler is set. Without one, the challenge is ignored and the 401
            // body is read like any other.
            if (!answerChallenge())
                return false;
        }
    }
    return true;
}

bool BasicHTTP::answerChallenge()
{
    const quint64 generation = m_generation;
    QString user, pass;
    // The handler fills in user and pass and returns whether to retry with them; if it declines,
    // this reply goes on.
    const bool answered = NeedAuthorization(user, pass);
    if (generation != m_generation)
        return false;
    if (answered) {
        Authorize(user, pass); // a new request; nothing more of this reply
        return false;
    }
    return true;
}

bool BasicHTTP::reportHeaders(int status, const HTTPHeaders& headers)
{
    const bool headOnly = Text::equals(Command, u"HEAD") || Text::equals(Command, u"OPTIONS");
    // HEAD and OPTIONS end once the headers are in. The connection is cancelled before GotHeaders,
    // whose last flag says that no body follows.
    if (headOnly) {
        Command.clear();
        Cancel();
        emit GotHeaders(status, headers, false, true);
        return false;
    }
    const quint64 generation = m_generation;
    emit GotHeaders(status, headers, false, false);
    if (generation != m_generation)
        return false;
    // A success clears the form and command, so the next request is a plain GET unless set again.
    // A 3xx keeps them, so a redirect resends a POST with its form.
    if (status < 300) {
        FormData.clear();
        Command.clear();
    }
    return true;
}

bool BasicHTTP::followLocation(const QByteArray& location)
{
    // A relative Location is resolved against the current URL, and anything other than plain http
    // is refused.
    const QString target = QString::fromUtf8(HttpUrl::ResolveReference(m_url, location));
    if (!target.startsWith(u"http://"_s, Qt::CaseInsensitive)) {
        fail([&] { emit BadRedirection(target); });
        return false;
    }
    // Hops are counted from begin; once MaxRedirects have been followed, the next one fails.
    if (++m_redirects > MaxRedirects) {
        fail([this] { emit OperationError(u"Too Many Redirects!"_s, true); });
        return false;
    }
    const quint64 generation = m_generation;
    // If the handler returns true, it takes over the redirect and this reply's body is read as
    // usual. Otherwise the object follows the redirect itself.
    const bool handled = HandleRedirection && HandleRedirection(target);
    if (generation != m_generation)
        return false;
    if (!handled) {
        Redirect(target);
        return false;
    }
    return true;
}

bool BasicHTTP::prepareBody(int status, const HTTPHeaders& headers)
{
    // Without a 206 or Content-Range, a server resending the whole file would be appended after
    // the bytes already there.
    if (ResumeSize > 0 && status != 206 && !headers.Contains("Content-Range")) {
        fail([this] { emit OperationError(u"Server Doesn't Support Resuming"_s, true); });
        return false;
    }
    if (Mode == BodyMode::ByContent) {
        const QString major = Type.section(u'/', 0, 0).trimmed();
        if (Type.isEmpty() || Text::equals(major, u"text")) {
            Mode = BodyMode::Memory;
            File.clear();
        } else {
            Mode = BodyMode::File;
        }
        ViaGrab = true;
    }
    // The file is opened for appending: Download and Grab removed it at start, while Resume adds
    // after the existing bytes. An image download already holds its stream.
    if (Mode == BodyMode::File && !m_stream && !openStream(true)) {
        fail([this] { emit OperationError(u"Unable to write to file!"_s, false); });
        return false;
    }
    return true;
}

// Counts the bytes received so far, including a resumed file's existing part.
qint64 BasicHTTP::FileSize() const { return (Mode == BodyMode::File ? ResumeSize + m_written : 0) + Buffer.size(); }

void BasicHTTP::AddToFile(QByteArrayView data)
{
    // A large piece goes to the file as it is, without a copy through the buffer.
    const bool direct = Mode == BodyMode::File && Buffer.isEmpty() && data.size() >= BufferSize && m_stream;
    if (direct) {
        if (m_stream->write(data.data(), data.size()) != data.size()) {
            fail([this] { emit OperationError(u"Unable to write to file!"_s, false); });
            return;
        }
        m_written += data.size();
    } else {
        Buffer += data;
    }
    const quint64 generation = m_generation;
    emit DataProgress(static_cast<double>(FileSize()), static_cast<double>(Size), static_cast<double>(data.size()));
    if (generation != m_generation)
        return;
    if (direct) {
        emit FileUpdated(File, false);
        return;
    }
    // In memory mode the body only grows in Buffer, limited by the reader's maxBodyBytes.
    if (Mode != BodyMode::File || Buffer.size() < BufferSize)
        return;
    if (!writeOut()) {
        fail([this] { emit OperationError(u"Unable to write to file!"_s, false); });
        return;
    }
    emit FileUpdated(File, false);
}

bool BasicHTTP::writeOut()
{
    // A short write counts as failure, and the bytes stay in Buffer.
    if (!m_stream || m_stream->write(Buffer) != Buffer.size())
        return false;
    m_written += Buffer.size();
    Buffer.resize(0); // keeps its capacity for the next pieces
    return true;
}

void BasicHTTP::FinishFile()
{
    const bool fileMode = Mode == BodyMode::File;
    // The rest is written and flushed before the stream closes, so a write error is reported
    // rather than a file that looks complete.
    if (fileMode && ((!Buffer.isEmpty() && !writeOut()) || !m_stream || !m_stream->flush())) {
        fail([this] { emit OperationError(u"Unable to write to file!"_s, false); });
        return;
    }
    // The connection ends before the final signals, so a slot may start the next request at once.
    endConnection();
    closeStream();
    m_imageFile = false;
    const quint64 generation = m_generation;
    emit ProgressChange(QString());
    if (generation != m_generation)
        return;
    if (fileMode)
        emit FileReceived(Type, File, ViaGrab);
    else
        emit PageReceived(Type, Buffer, ViaGrab);
}

bool BasicHTTP::openStream(bool append)
{
    closeStream();
    // Never written through a link put in the file's place.
    const int fd = ::open(QFile::encodeName(File).constData(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0666);
    if (fd < 0)
        return false;
    m_stream = std::make_unique<QFile>(File);
    QIODevice::OpenMode mode = QIODevice::WriteOnly;
    if (append)
        mode |= QIODevice::Append;
    // QFile takes the descriptor and closes it itself; only if it refuses is the descriptor closed
    // here.
    if (m_stream->open(fd, mode, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    m_stream.reset();
    return false;
}

void BasicHTTP::closeStream()
{
    if (m_stream)
        m_stream->close();
    m_stream.reset();
}

// --- Extras

void BasicHTTP::SetForm(const QStringList& names, const QStringList& values, bool sendAfter)
{
    FormContentType = u"application/x-www-form-urlencoded"_s;
    SendFormAfter = sendAfter;
    // Only a form sent after the headers forces POST.
    if (sendAfter)
        Command = u"POST"_s;
    // Pairs run up to the shorter list. A pair with an empty name or value is skipped, and new
    // pairs join any existing form with "&".
    for (qsizetype i = 0; i < names.size() && i < values.size(); ++i) {
        if (names[i].isEmpty() || values[i].isEmpty())
            continue;
        if (!FormData.isEmpty())
            FormData += '&';
        FormData += HttpUrl::FormEncode(names[i]) + '=' + HttpUrl::FormEncode(values[i]);
    }
}

void BasicHTTP::SetFormDirectly(const QString& contentType, const QByteArray& text, bool sendAfter)
{
    FormContentType = contentType;
    FormData = text;
    SendFormAfter = sendAfter;
}

void BasicHTTP::ClearForm()
{
    FormData.clear();
    Command.clear();
}

void BasicHTTP::SetClient(const QString& name, double version)
{
    QString cleaned = name;
    cleaned.remove(u' ').remove(u'/');
    // ("My App", 2) gives "MyApp/2.0".
    Client = cleaned.toUtf8() + '/' + QByteArray::number(version, 'f', 1);
}

void BasicHTTP::GetHeaders(const QString& url)
{
    if (!begin(url))
        return;
    // Set after begin, whose Init would turn an empty command into GET.
    Command = u"HEAD"_s;
    startConnection(u"Looking Up Host..."_s);
}

void BasicHTTP::SetProxy(const QByteArray& address, int port, const QByteArray& user, const QByteArray& pass)
{
    ProxyAddress = address;
    ProxyPort = port;
    ProxyUser = user;
    ProxyPass = pass;
}

void BasicHTTP::ClearProxy() { SetProxy({}, 0, {}, {}); }

void BasicHTTP::Authorize(const QString& user, const QString& pass)
{
    if (Connected || m_active)
        Cancel();
    // Fetches the last parsed URL again, which after a redirect is the target, and cancelling
    // first gives it a fresh deadline.
    if (!ParseURL(OriginalURL))
        return;
    RememberSettings = true;
    Init();
    // Set after ParseURL, which would otherwise overwrite them with the URL's own.
    User = user.toUtf8();
    Pass = pass.toUtf8();
    startConnection(u"Looking Up Host..."_s);
}

QByteArray BasicHTTP::Base64(const QByteArray& text) { return text.toBase64(); }

void BasicHTTP::Download(const QString& url, const QString& file) { startIntoFile(url, file, BodyMode::File); }

void BasicHTTP::Grab(const QString& url, const QString& file) { startIntoFile(url, file, BodyMode::ByContent); }

void BasicHTTP::startIntoFile(const QString& url, const QString& file, BodyMode mode)
{
    if (!begin(url))
        return;
    File = file;
    // The old file is removed so the append-mode open in prepareBody starts from nothing.
    QFile::remove(file);
    Mode = mode;
    startConnection(u"Looking Up Host..."_s);
}

void BasicHTTP::Resume(const QString& url, const QString& file)
{
    if (!begin(url))
        return;
    File = file;
    const QFileInfo info(file);
    // A 1000-byte file sends "bytes=1000-", and any earlier Range is removed first; a missing or
    // empty file is fetched whole.
    if (info.exists() && info.size() > 0) {
        ResumeSize = info.size();
        Extras.Remove("Range");
        Extras.Add("Range", "bytes=" + QByteArray::number(ResumeSize) + '-');
    }
    Mode = BodyMode::File;
    startConnection(u"Looking Up Host..."_s);
}
