#include "platform/HttpRequestSocket.h"

#include "platform/HttpErrors.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cstring>
#include <memory>

namespace {

// A POST body that can be read only once. When a server closes the connection without a reply, Qt sends a
// buffered request again; a chat posted twice would be answered and paid twice. With this body it fails
// instead (ContentReSendError, reported as a closed connection).
class OneShotUpload : public QIODevice {
public:
    OneShotUpload(QByteArray data, QObject* parent) : QIODevice(parent), m_data(std::move(data))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_data.size() - m_position + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min(maxSize, m_data.size() - m_position);
        std::memcpy(data, m_data.constData() + m_position, size_t(n));
        m_position += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_position{0};
};

// How many reply signals are being delivered to sockets right now. A reply may not be deleted inside its own
// signal, so a socket destroyed from one of its handlers leaves its reply to the event loop; everywhere else
// the reply goes at once, whether or not the loop ever runs again.
int& replySignalDepth()
{
    static int depth = 0;
    return depth;
}

struct InReplySignal {
    InReplySignal() { ++replySignalDepth(); }
    ~InReplySignal() { --replySignalDepth(); }
    InReplySignal(const InReplySignal&) = delete;
    InReplySignal& operator=(const InReplySignal&) = delete;
};

QPointer<QNetworkAccessManager>& managerSlot()
{
    static QPointer<QNetworkAccessManager> manager;
    return manager;
}

// One manager for the whole program, living on the GUI thread.
QNetworkAccessManager& sharedAccess()
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    QPointer<QNetworkAccessManager>& manager = managerSlot();
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        manager->setAutoDeleteReplies(false);
        // Gone while the application still exists: its network thread closes its TLS connections as it
        // ends, and that needs the application (left to the application's own end, Qt warns at every quit).
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, manager,
                         [] { delete managerSlot().data(); });
    }
    return *manager;
}

QNetworkRequest buildRequest(const QUrl& url, const HttpHeaderList& headers, const QString& contentType,
                             std::chrono::milliseconds timeout)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Accept", "*/*");
    request.setRawHeader("Accept-Language", "en");
    // One request per connection: a kept-alive connection that the server closed would make Qt send the
    // request a second time, and a chat must never be posted twice.
    request.setRawHeader("Connection", "close");
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    if (!contentType.isNull())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (timeout.count() > 0)
        request.setTransferTimeout(int(timeout.count()));
    if (url.scheme() == u"https") {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!Http::extraTrustedCertificates().isEmpty())
            tls.addCaCertificates(Http::extraTrustedCertificates());
        request.setSslConfiguration(tls);
    }
    return request;
}

// Only asked after a failure, and never for this machine, so tests and the local service never load it.
bool isOffline(const QUrl& url)
{
    if (Http::isLoopbackAddress(url.toString()))
        return false;
    static bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation* info = loaded ? QNetworkInformation::instance() : nullptr;
    return info && info->reachability() == QNetworkInformation::Reachability::Disconnected;
}

int failureCode(const QNetworkReply& reply) { return Http::errorCode(reply.error(), isOffline(reply.url())); }

int statusOf(const QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
}

// A GET with a time-out ends at the latest after this many times its time-out.
constexpr int TIMED_GET_DEADLINE_FACTOR = 4;

// Qt 6.4's HTTP thread keeps to the read buffer size of a request that starts on a later turn of the event
// loop (a POST) only when it is set again once the request is under way, that is on the next turn; otherwise
// it reads the reply ahead without bound (tens of megabytes of an endless answer) while the program reads.
void limitReadAhead(QNetworkReply* reply)
{
    reply->setReadBufferSize(HttpRequestSocket::ReadBufferBytes);
    QTimer::singleShot(0, reply, [reply] { reply->setReadBufferSize(HttpRequestSocket::ReadBufferBytes); });
}

// The size of the status line and headers as they came over the wire, near enough.
qint64 headerBytes(const QNetworkReply& reply)
{
    qint64 bytes = 15 + reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray().size();
    for (const auto& [name, value] : reply.rawHeaderPairs())
        bytes += name.size() + value.size() + 4;
    return bytes;
}

// The error a reply's headers call for before any of its body is read, or 0.
int headerLimitError(const QNetworkReply& reply, qint64 maxHeaderBytes, qint64 maxBodyBytes)
{
    if (headerBytes(reply) > maxHeaderBytes)
        return Http::ErrorHeadersTooLarge;
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > maxBodyBytes)
        return Http::ErrorReplyTooLarge;
    return 0;
}

} // namespace

HttpRequestSocket::HttpRequestSocket(QObject* parent) : QObject(parent) {}

void HttpRequestSocket::abandonAllRequestsForTests() { delete managerSlot().data(); }

HttpRequestSocket::~HttpRequestSocket() { dropReply(); }

void HttpRequestSocket::setRequestHeader(const QString& name, const QByteArray& value)
{
    const QByteArray cleanName = Http::cleanHeaderValue(name.toLatin1()).replace(':', QByteArray());
    if (cleanName.isEmpty())
        return;
    m_headers.set(cleanName, Http::cleanHeaderValue(value));
}

void HttpRequestSocket::setRequestHeader(const QString& name, const QString& value)
{
    setRequestHeader(name, value.toUtf8());
}

void HttpRequestSocket::setRequestHeaders(const HttpHeaderList& headers)
{
    for (const auto& [name, value] : headers)
        setRequestHeader(QString::fromLatin1(name), value);
}

void HttpRequestSocket::setPostContent(const QByteArray& content, const QString& contentType)
{
    m_postContent = content;
    m_contentType = contentType;
}

void HttpRequestSocket::post(const QString& address) { start(Method::Post, address); }

void HttpRequestSocket::get(const QString& address) { start(Method::Get, address); }

void HttpRequestSocket::dropReply()
{
    if (m_deadlineTimer)
        m_deadlineTimer->stop();
    if (QNetworkReply* reply = m_reply.data()) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        if (replySignalDepth() == 0)
            delete reply;
        else
            reply->deleteLater();
    }
}

void HttpRequestSocket::start(Method method, const QString& address)
{
    dropReply();
    const quint64 generation = ++m_generation;
    m_pendingError = false;
    m_address = address;
    m_connectedSent = m_headersSent = false;
    m_status = 0;
    m_replyHeaders = {};
    m_body.clear();

    const std::optional<QUrl> url = Http::requestUrl(address, m_secure);
    if (!url) {
        // Reported like a name that does not resolve, and later, as every other failure is.
        m_pendingError = true;
        QTimer::singleShot(0, this, [this, generation] {
            if (generation != m_generation || !m_pendingError)
                return;
            m_pendingError = false;
            emit error(Http::ErrorHostNotFound);
        });
        return;
    }

    const QNetworkRequest request =
        buildRequest(*url, m_headers, method == Method::Post ? m_contentType : QString(), m_inactivityTimeout);
    QNetworkReply* reply = nullptr;
    if (method == Method::Post) {
        QNetworkRequest once = request;
        once.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        once.setHeader(QNetworkRequest::ContentLengthHeader, m_postContent.size());
        auto* body = new OneShotUpload(m_postContent, nullptr);
        reply = sharedAccess().post(once, body);
        body->setParent(reply);
    } else {
        reply = sharedAccess().get(request);
    }
    limitReadAhead(reply);
    m_reply = reply;
    if (m_deadline.count() > 0) {
        if (!m_deadlineTimer) {
            m_deadlineTimer = new QTimer(this);
            m_deadlineTimer->setSingleShot(true);
            connect(m_deadlineTimer, &QTimer::timeout, this, [this] {
                if (m_reply)
                    fail(Http::ErrorUnreachable);
            });
        }
        m_deadlineTimer->start(m_deadline);
    }
    connect(reply, &QNetworkReply::requestSent, this, [this] {
        const InReplySignal delivering;
        emitConnected();
    });
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        const InReplySignal delivering;
        emit sendProgress(sent, total);
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const InReplySignal delivering;
        emitHeaders(*reply);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this] {
        const InReplySignal delivering;
        onReadyRead();
    });
    connect(reply, &QNetworkReply::finished, this, [this] {
        const InReplySignal delivering;
        onFinished();
    });
}

// Each emit may end in a handler that deletes this socket or starts another request on it; the emitters
// return false when that happened, and the caller stops.
bool HttpRequestSocket::emitConnected()
{
    if (m_connectedSent)
        return true;
    m_connectedSent = true;
    const QPointer<HttpRequestSocket> self(this);
    const quint64 generation = m_generation;
    emit connected();
    return self && generation == m_generation;
}

bool HttpRequestSocket::emitHeaders(const QNetworkReply& reply)
{
    if (m_headersSent)
        return true;
    const int status = statusOf(reply);
    if (status <= 0)
        return true;
    if (const int tooLarge = headerLimitError(reply, m_maxHeaderBytes, m_maxBodyBytes)) {
        fail(tooLarge);
        return false;
    }
    if (!emitConnected())
        return false;
    m_headersSent = true;
    m_status = status;
    m_replyHeaders = HttpHeaderList(reply.rawHeaderPairs());
    const QPointer<HttpRequestSocket> self(this);
    const quint64 generation = m_generation;
    emit headersReceived(m_replyHeaders, m_status);
    return self && generation == m_generation;
}

void HttpRequestSocket::onReadyRead()
{
    if (!m_reply || !emitHeaders(*m_reply))
        return;
    // Counted as it arrives and before it is read: what lies over the limit is never copied, and the
    // transfer stops at once (Qt buffers ahead well beyond the read buffer size while the program reads).
    if (m_body.size() + m_reply->bytesAvailable() > m_maxBodyBytes)
        return fail(Http::ErrorReplyTooLarge);
    const QByteArray data = m_reply->readAll();
    if (data.isEmpty())
        return;
    m_body += data;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    emit receiveProgress(m_body.size(), length.isValid() ? length.toLongLong() : -1, data);
}

void HttpRequestSocket::onFinished()
{
    QNetworkReply* reply = m_reply.data();
    if (!reply)
        return;
    const quint64 generation = m_generation;
    const QPointer<HttpRequestSocket> self(this);
    if (reply->bytesAvailable() > 0) {
        onReadyRead();
        if (!self || generation != m_generation)
            return;
    }
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    if (m_deadlineTimer)
        m_deadlineTimer->stop();

    const int status = statusOf(*reply);
    if (Http::carriesPage(reply->error(), status)) {
        if (!emitHeaders(*reply))
            return;
        emit pageReceived(m_address, m_status, m_replyHeaders, m_body);
    } else {
        emit error(failureCode(*reply));
    }
}

void HttpRequestSocket::fail(int code)
{
    dropReply();
    ++m_generation;
    emit error(code);
}

void HttpRequestSocket::getWithTimeout(const QString& address, std::chrono::milliseconds timeout, QObject* context,
                                       TimedGetDone done)
{
    const std::optional<QUrl> url = Http::requestUrl(address, m_secure);
    if (!url) {
        QTimer::singleShot(0, context, [done = std::move(done)] {
            TimedGetResult result;
            result.errorCode = Http::ErrorHostNotFound;
            done(result);
        });
        return;
    }
    QNetworkReply* reply = sharedAccess().get(buildRequest(*url, m_headers, QString(), timeout));
    limitReadAhead(reply);
    struct Transfer {
        QByteArray body;
        int error{0}; // set when the program ended the transfer
    };
    auto transfer = std::make_shared<Transfer>();
    auto stop = [reply, transfer](int code) {
        if (transfer->error)
            return;
        transfer->error = code;
        reply->abort();
    };
    const qint64 maxBody = m_maxBodyBytes;
    const qint64 maxHeader = m_maxHeaderBytes;
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, stop, maxBody, maxHeader] {
        if (statusOf(*reply) > 0)
            if (const int tooLarge = headerLimitError(*reply, maxHeader, maxBody))
                stop(tooLarge);
    });
    auto take = [reply, transfer, stop, maxBody] {
        if (transfer->body.size() + reply->bytesAvailable() > maxBody)
            return stop(Http::ErrorReplyTooLarge);
        transfer->body += reply->readAll();
    };
    connect(reply, &QNetworkReply::readyRead, reply, take);
    // A server that sends a byte now and then never lets the inactivity time-out fire.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [stop] { stop(Http::ErrorUnreachable); });
    deadline->start(TIMED_GET_DEADLINE_FACTOR * timeout);
    connect(reply, &QNetworkReply::finished, context, [reply, transfer, take, done = std::move(done)] {
        if (reply->isOpen() && !transfer->error)
            take();
        TimedGetResult result;
        result.status = statusOf(*reply);
        result.body = transfer->body;
        if (transfer->error)
            result.errorCode = transfer->error;
        else if (!Http::carriesPage(reply->error(), result.status))
            result.errorCode = failureCode(*reply);
        done(result);
    });
    // Also when the context went away first.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}
