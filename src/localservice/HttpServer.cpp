/*
 * Serves HTTP/1.1 on loopback, one request per connection. incomingConnection either starts a
 * Connection at once or, for PlainAndTls, lets a Sniffer peek at the first byte and hand the
 * descriptor on. Each Connection buffers what it reads and parses it with parseRequest; once a
 * request is complete, the handler gets it along with a Responder that can answer at once or
 * later. Connections and sniffers report through opened, closed, keep and updateAccepting, which
 * keep the counts that decide when accepting pauses and when a request is answered 503.
 */
#include "localservice/HttpServer.h"

#include "platform/Http.h"
#include "platform/Text.h"

#include <QHostAddress>
#include <QSocketNotifier>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace localservice {

// Owns one client's socket and keeps the server's counts for it until the socket disconnects or
// fails; it reaches the server through a QPointer, so it still ends cleanly once the server is
// gone.
class Connection : public QObject {
public:
    Connection(QTcpSocket* socket, HttpServer* server)
        : QObject(server), m_socket(socket), m_server(server), m_handler(server->m_handler)
    {
        // Counted first; the destructor's closed() balances it.
        m_server->opened();
        // Parented to the connection, so the socket is deleted with it.
        m_socket->setParent(this);
        m_socket->setReadBufferSize(READ_CHUNK);
        connect(m_socket, &QTcpSocket::readyRead, this, &Connection::onReadyRead);
        connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        // An error on a socket that is still connected does not end the connection; it ends only
        // once the socket has left the connected state.
        connect(m_socket, &QAbstractSocket::errorOccurred, this, [this] {
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                deleteLater();
        });
        m_idle.setSingleShot(true);
        connect(&m_idle, &QTimer::timeout, this, [this] {
            // A client already dispatched is left alone however long the handler takes.
            if (!m_dispatched)
                m_socket->abort();
        });
        m_idle.start(server->m_budget.idleMs);
    }
    ~Connection() override
    {
        // Gives back any bytes still counted against the server's buffer.
        keep(0);
        if (m_server)
            m_server->closed();
    }

    // False once respond or closeWithoutReply has run, or once the socket has left the connected
    // state, so every later answer does nothing.
    bool isOpen() const { return !m_answered && m_socket->state() == QAbstractSocket::ConnectedState; }
    // Nothing has come from the client yet.
    bool isSilent() const { return !m_heard; }

    void respond(const HttpResponse& response, qsizetype bodyBytes, bool close = true)
    {
        if (!isOpen())
            return;
        m_answered = true;
        QByteArray out =
            "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
        for (const auto& [name, value] : response.headers)
            out += Http::cleanHeaderValue(name) + ": " + Http::cleanHeaderValue(value) + "\r\n";
        // The added length is always that of the whole body, even when only part of it is sent.
        if (!response.headers.contains("Content-Length"))
            out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        // Example: a 10-byte body with bodyBytes 4 sends 4 bytes and, with close false, leaves the
        // connection open; bodyBytes -1 or 10 sends all 10 and closes whatever close says.
        const bool whole = bodyBytes < 0 || bodyBytes >= response.body.size();
        out += whole ? response.body : response.body.left(bodyBytes);
        m_socket->write(out);
        if (whole || close)
            closeWhenSent();
    }

    void closeWithoutReply()
    {
        if (!isOpen())
            return;
        m_answered = true;
        m_socket->disconnectFromHost();
    }

    // Closing a TLS socket while it still holds data drops that data: close once everything went out.
    void closeWhenSent()
    {
        auto* tls = qobject_cast<QSslSocket*>(m_socket);
        // Counts the bytes still queued in the plain buffer and, for TLS, the encrypted bytes not
        // yet written.
        auto pending = [this, tls] { return m_socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0); };
        if (pending() == 0)
            return m_socket->disconnectFromHost();
        auto check = [this, pending] {
            if (pending() == 0)
                m_socket->disconnectFromHost();
        };
        // Rechecked after every write, plain or encrypted, until nothing is pending.
        connect(m_socket, &QTcpSocket::bytesWritten, this, check);
        if (tls)
            connect(tls, &QSslSocket::encryptedBytesWritten, this, check);
    }

private:
    // At most this much is taken from the socket at a time; a client that sends faster than the service
    // reads waits in the system's buffers.
    static constexpr qint64 READ_CHUNK = 64 * 1024;

    void onReadyRead()
    {
        // At most the read buffer's size.
        const QByteArray data = m_socket->readAll();
        // The first non-empty read makes the connection no longer silent, which can make the
        // server pause accepting at the cap.
        if (!m_heard && !data.isEmpty()) {
            m_heard = true;
            if (m_server)
                m_server->updateAccepting();
        }
        if (m_server)
            m_server->m_received += data.size();
        // One request per connection: whatever follows a request that was taken is dropped unread.
        if (m_dispatched || data.isEmpty())
            return;
        // The limit is server-wide, and m_buffered already includes the bytes this connection
        // holds.
        if (m_server && m_server->m_buffered + data.size() > m_server->m_budget.bufferedBytes)
            return fail(503, "The service is busy; try again shortly.");
        m_buffer += data;
        keep(m_buffer.size());
        parse();
    }

    // Tells the server how many bytes this connection holds.
    void keep(qsizetype bytes)
    {
        // Example: holding 100 and now 150 adds 50 to the server's total; keep(0) then takes all
        // 150 back.
        if (m_server)
            m_server->m_buffered += bytes - m_kept;
        m_kept = bytes;
    }

    void fail(int status, const QByteArray& text)
    {
        // Marking the connection dispatched drops any later bytes; the reply carries the whole
        // body, so the connection closes.
        m_dispatched = true;
        m_buffer.clear();
        keep(0);
        respond({status, {{"Content-Type", "text/plain"}}, text}, -1);
    }

    void parse()
    {
        // The whole buffer is parsed again after every chunk; Incomplete waits for more while the
        // idle timer keeps running.
        RequestParse parsed = parseRequest(m_buffer, HttpServer::MaxHeaderBytes, HttpServer::MaxBodyBytes);
        if (parsed.state == RequestParse::State::Failed)
            return fail(parsed.status, parsed.text);
        if (parsed.state == RequestParse::State::Incomplete)
            return;
        HttpRequest& request = parsed.request;
        const auto* tls = qobject_cast<QSslSocket*>(m_socket);
        request.encrypted = tls && tls->isEncrypted();
        request.localPort = m_socket->localPort();
        // From here on the idle timer is stopped and the bytes leave the budget before the handler
        // runs; nothing past this request is kept.
        m_dispatched = true;
        m_idle.stop();
        m_buffer.clear();
        keep(0);
        // The Responder holds only a QPointer to this connection, so the handler may keep it and
        // answer later; once the connection is gone its calls do nothing.
        m_handler(request, Responder(this));
    }

    QTcpSocket* m_socket;
    QPointer<HttpServer> m_server;
    HttpServer::Handler m_handler;
    QByteArray m_buffer;
    qsizetype m_kept{0};
    QTimer m_idle;
    bool m_dispatched{false};
    bool m_answered{false};
    bool m_heard{false};
};

namespace {

// Waits for a client's first byte without taking it from the socket. The descriptor is closed unless it
// was handed on.
class Sniffer : public QObject {
public:
    Sniffer(qintptr handle, QObject* parent, int idleMs, std::function<void(qintptr, bool tls)> handOn,
            std::function<void()> ended)
        : QObject(parent), m_handle(handle), m_notifier(handle, QSocketNotifier::Read), m_handOn(std::move(handOn)),
          m_ended(std::move(ended))
    {
        // The notifier only signals readability; peek takes nothing off the socket.
        connect(&m_notifier, &QSocketNotifier::activated, this, &Sniffer::peek);
        m_timeout.setSingleShot(true);
        // With no byte within idleMs the sniffer is deleted, and its destructor closes the
        // descriptor.
        connect(&m_timeout, &QTimer::timeout, this, &QObject::deleteLater);
        m_timeout.start(idleMs);
    }
    ~Sniffer() override
    {
        if (m_handle >= 0)
            ::close(int(m_handle));
        // Runs on every end, handed on or not, and balances the opened() made for this sniffer.
        m_ended();
    }

private:
    void peek()
    {
        char first = 0;
        // MSG_PEEK leaves the byte for whoever reads next, and MSG_DONTWAIT keeps the check from
        // blocking.
        const ssize_t n = ::recv(int(m_handle), &first, 1, MSG_PEEK | MSG_DONTWAIT);
        // No data yet, or an interrupted call: wait for the next notification.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        m_notifier.setEnabled(false);
        m_timeout.stop();
        // n == 0 (the client closed) or any other error ends the sniffer with the descriptor
        // closed.
        if (n == 1) {
            // Setting m_handle to -1 keeps the destructor from closing the descriptor that
            // startConnection now owns.
            const qintptr handle = std::exchange(m_handle, -1);
            m_handOn(handle, first == 0x16);
        }
        deleteLater();
    }

    qintptr m_handle;
    QSocketNotifier m_notifier;
    QTimer m_timeout;
    std::function<void(qintptr, bool)> m_handOn;
    std::function<void()> m_ended;
};

} // namespace

RequestParse parseRequest(const QByteArray& received, qsizetype maxHeaderBytes, qsizetype maxBodyBytes)
{
    RequestParse result;
    const auto failed = [&result](int status, const char* text) {
        result.state = RequestParse::State::Failed;
        result.status = status;
        result.text = text;
        return result;
    };
    // Anything but a request line (a TLS handshake sent to the plain port, say) is turned away at once, so
    // that the client does not wait for an answer that never comes.
    if (!received.isEmpty() && !(received[0] >= 'A' && received[0] <= 'Z'))
        return failed(400, "Not an HTTP request.");
    // Only the part that may hold the headers is searched.
    const QByteArrayView head = QByteArrayView(received).first(std::min(received.size(), maxHeaderBytes + 4));
    // The extra 4 bytes let a terminator that ends right at maxHeaderBytes still be found.
    qsizetype end = head.indexOf("\r\n\r\n");
    qsizetype separator = 4;
    const qsizetype bare = head.indexOf("\n\n");
    // A bare "\n\n" that comes before any "\r\n\r\n" ends the headers instead, with a 2-byte
    // separator.
    if (bare >= 0 && (end < 0 || bare < end)) {
        end = bare;
        separator = 2;
    }
    // No end yet means Incomplete, unless more than maxHeaderBytes arrived without one; an empty
    // buffer is simply Incomplete.
    if (end < 0)
        return received.size() > maxHeaderBytes ? failed(431, "Request headers too large.") : result;
    if (end > maxHeaderBytes)
        return failed(431, "Request headers too large.");

    HttpRequest& request = result.request;
    // Lines are split on '\n'; header lines drop a trailing '\r' below, and the request line is
    // trimmed.
    const QList<QByteArray> lines = received.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    // Exactly three space-separated parts with the last starting "HTTP/1.", as in "GET /a?b=1
    // HTTP/1.1"; a double space fails.
    if (first.size() != 3 || !first[2].startsWith("HTTP/1."))
        return failed(400, "Bad request line.");
    request.method = first[0];
    request.target = first[1];
    const qsizetype query = request.target.indexOf('?');
    request.path = query < 0 ? request.target : request.target.left(query);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        // A line with no colon, or with an empty name, fails the whole request.
        if (colon <= 0)
            return failed(400, "Bad header line.");
        request.headers.append(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    // Any Transfer-Encoding is refused, whatever its value.
    if (request.hasHeader("Transfer-Encoding"))
        return failed(411, "Send the body with a Content-Length.");
    // Every Content-Length line, and every item of a list in one, must name the same length (RFC 9112,
    // 6.3): two lengths would let a peer on the way read the body differently from us.
    qsizetype length = -1;
    for (const auto& [name, value] : request.headers) {
        if (!Text::equals(QString::fromLatin1(name), u"Content-Length"))
            continue;
        for (const QByteArray& item : value.split(',')) {
            const QByteArray text = item.trimmed();
            // At most 18 digits keeps toLongLong within qint64; signs, empty items and inner
            // spaces fail, so "5, 5" gives 5 while "5, 6" and "+5" give 400.
            const bool digits = !text.isEmpty() && text.size() <= 18 &&
                                std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (!digits || (length >= 0 && text.toLongLong() != length))
                return failed(400, "Bad Content-Length.");
            length = text.toLongLong();
        }
    }
    if (length > maxBodyBytes)
        return failed(413, "Request body too large.");
    // No Content-Length means an empty body.
    length = std::max<qsizetype>(length, 0);
    const qsizetype bodyStart = end + separator;
    // Until the full body is here the result stays Incomplete, and the request parsed so far goes
    // unused.
    if (received.size() - bodyStart < length)
        return result;
    request.body = received.mid(bodyStart, length);
    result.state = RequestParse::State::Complete;
    result.consumed = bodyStart + length;
    return result;
}

void Responder::respond(const HttpResponse& response) const
{
    // The static_cast holds because parse builds each Responder from its Connection; a deleted
    // connection leaves the QPointer null, and the call does nothing.
    if (auto* c = static_cast<Connection*>(m_connection.data()))
        c->respond(response, -1);
}

void Responder::respondPartially(const HttpResponse& response, qsizetype bytes, bool thenClose) const
{
    if (auto* c = static_cast<Connection*>(m_connection.data()))
        c->respond(response, std::max<qsizetype>(0, bytes), thenClose);
}

void Responder::closeWithoutReply() const
{
    if (auto* c = static_cast<Connection*>(m_connection.data()))
        c->closeWithoutReply();
}

bool Responder::isOpen() const
{
    const auto* c = static_cast<const Connection*>(m_connection.data());
    return c && c->isOpen();
}

HttpServer::HttpServer(Handler handler, QObject* parent) : QTcpServer(parent), m_handler(std::move(handler)) {}

HttpServer::~HttpServer()
{
    // The connections report to the server as they go, so they go while it is whole.
    const QObjectList children = this->children();
    // children() is copied first, since each delete removes that child from the live list.
    for (QObject* child : children)
        if (dynamic_cast<Connection*>(child) || dynamic_cast<Sniffer*>(child))
            delete child;
}

void HttpServer::setTls(const QSslCertificate& certificate, const QSslKey& key, Transport transport)
{
    // Read by startConnection, so these apply only to connections started afterwards.
    m_certificate = certificate;
    m_key = key;
    m_transport = transport;
}

bool HttpServer::listenOnLoopback(quint16 port) { return listen(QHostAddress::LocalHost, port); }

QString HttpServer::baseUrl(bool secure) const
{
    // Before listening, serverPort() is 0.
    return (secure ? u"https://127.0.0.1:"_s : u"http://127.0.0.1:"_s) + QString::number(serverPort());
}

void HttpServer::incomingConnection(qintptr handle)
{
    // At the cap, the oldest silent connection or sniffer is deleted first to make room.
    if (m_open >= m_budget.connections)
        dropOldestSilent();
    switch (m_transport) {
    case Transport::Plain:
        return startConnection(handle, false);
    case Transport::Tls:
        return startConnection(handle, true);
    case Transport::PlainAndTls:
        // The sniffer counts as open while it waits; when it ends its destructor calls closed(),
        // and a handed-on Connection counts itself again.
        new Sniffer(
            handle, this, m_budget.idleMs, [this](qintptr h, bool tls) { startConnection(h, tls); },
            [this] { closed(); });
        opened();
        return;
    }
}

void HttpServer::startConnection(qintptr handle, bool tls)
{
    QTcpSocket* socket = tls ? new QSslSocket : new QTcpSocket;
    // On failure no socket took the descriptor, so it is closed here.
    if (!socket->setSocketDescriptor(handle)) {
        ::close(int(handle));
        delete socket;
        return;
    }
    // The Connection is wired to the socket's signals before the handshake starts.
    new Connection(socket, this);
    if (auto* secure = qobject_cast<QSslSocket*>(socket)) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(m_certificate);
        config.setPrivateKey(m_key);
        config.setPeerVerifyMode(QSslSocket::VerifyNone); // clients bring no certificate
        secure->setSslConfiguration(config);
        secure->startServerEncryption();
    }
}

void HttpServer::opened()
{
    ++m_open;
    updateAccepting();
}

void HttpServer::closed()
{
    // Each opened() is matched by one closed(), from a Connection's destructor or a Sniffer's end.
    --m_open;
    updateAccepting();
}

// Connections and sniffers are children in the order they came (a sniffer hands on to a new connection, so
// it counts as the newer); a sniffer has sent nothing by definition.
bool HttpServer::dropOldestSilent()
{
    const QObjectList children = this->children();
    for (QObject* child : children) {
        const auto* connection = dynamic_cast<Connection*>(child);
        if ((connection && connection->isSilent()) || dynamic_cast<Sniffer*>(child)) {
            delete child; // neither has handed anything on yet: nothing refers to it
            return true;
        }
    }
    return false;
}

void HttpServer::updateAccepting()
{
    // Below the cap, accept freely; at or above it, accept only while some connection or sniffer
    // is silent so the next arrival can take its place, and otherwise let clients wait in the
    // system's queue.
    if (m_open < m_budget.connections) {
        resumeAccepting();
        return;
    }
    const QObjectList children = this->children();
    const bool anySilent = std::any_of(children.cbegin(), children.cend(), [](QObject* child) {
        const auto* connection = dynamic_cast<Connection*>(child);
        return (connection && connection->isSilent()) || dynamic_cast<Sniffer*>(child);
    });
    if (anySilent)
        resumeAccepting();
    else
        pauseAccepting();
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 102:
        return "Processing";
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        // Any status not listed goes out with the phrase "Status".
        return "Status";
    }
}

} // namespace localservice
