#pragma once

#include "platform/Http.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <utility>

// A small HTTP/1.1 server on 127.0.0.1: one request per connection, answered now or later, over plain TCP,
// TLS, or both on one port. The local service and the tests' scripted server are built on it.
namespace localservice {

class Connection;

struct HttpRequest {
    QByteArray method;
    QByteArray target; // as on the request line, query included
    QByteArray path;   // the target without its query
    HttpHeaderList headers;
    QByteArray body;
    bool encrypted{false};
    quint16 localPort{0}; // the port the request came in on

    bool hasHeader(QByteArrayView name) const { return headers.contains(name); }
    // The first header of that name (compared without regard to case), or empty.
    QByteArray header(QByteArrayView name) const { return headers.value(name); }
};

struct HttpResponse {
    int status{200};
    HttpHeaderList headers; // Content-Length and Connection are added
    QByteArray body;
};

// Answers one request; every call after the first, and every call once the client has gone, does nothing.
class Responder {
public:
    Responder() = default;
    explicit Responder(QObject* connection) : m_connection(connection) {}

    void respond(const HttpResponse& response) const;
    // The status line, the headers (Content-Length announcing the whole body) and only the first `bytes` of
    // the body; the connection then stays open and silent, or closes.
    void respondPartially(const HttpResponse& response, qsizetype bytes, bool thenClose = false) const;
    // Closes the connection without a byte of reply.
    void closeWithoutReply() const;
    bool isOpen() const;

private:
    QPointer<QObject> m_connection;
};

class HttpServer : public QTcpServer {
    Q_OBJECT
public:
    enum class Transport { Plain, Tls, PlainAndTls };
    using Handler = std::function<void(const HttpRequest&, const Responder&)>;

    explicit HttpServer(Handler handler, QObject* parent = nullptr);
    ~HttpServer() override;

    // TLS with this certificate and key. PlainAndTls tells the two apart on one port by the first byte a
    // client sends (a TLS handshake starts with 0x16, an HTTP request with a letter).
    void setTls(const QSslCertificate& certificate, const QSslKey& key, Transport transport);
    Transport transport() const { return m_transport; }

    // Listens on 127.0.0.1 only; port 0 picks a free one.
    bool listenOnLoopback(quint16 port = 0);
    // "http://127.0.0.1:<port>" or its https form.
    QString baseUrl(bool secure = false) const;

    // Largest request accepted: headers and body.
    static constexpr qsizetype MaxHeaderBytes = 64 * 1024;
    static constexpr qsizetype MaxBodyBytes = 16 * 1024 * 1024;

    // What all clients together may hold. At `connections` open connections, a new one takes the place of
    // the oldest that has sent nothing yet, so idle connections can't keep everyone else out; when every
    // open connection has sent something, no more are accepted until one ends (they wait in the system's
    // queue). A request that would take the bytes held for unanswered requests above `bufferedBytes` is
    // answered 503. A client that sends no whole request within `idleMs` is dropped.
    struct Budget {
        int connections{64};
        qsizetype bufferedBytes{4 * MaxBodyBytes};
        int idleMs{30000};
    };
    void setBudget(const Budget& budget) { m_budget = budget; }
    int openConnections() const { return m_open; }
    qsizetype bufferedBytes() const { return m_buffered; }
    // Every byte read from clients since the start, kept or discarded.
    qint64 bytesReceived() const { return m_received; }

protected:
    void incomingConnection(qintptr handle) override;

private:
    friend class Connection; // keeps the counts
    void startConnection(qintptr handle, bool tls);
    void opened();
    void closed();
    // Takes new connections while there is room, or a silent one to give way; pauses otherwise.
    void updateAccepting();
    // Closes the oldest connection that has sent nothing; false when every one has.
    bool dropOldestSilent();

    Handler m_handler;
    Transport m_transport{Transport::Plain};
    QSslCertificate m_certificate;
    QSslKey m_key;
    Budget m_budget;
    int m_open{0};
    qsizetype m_buffered{0};
    qint64 m_received{0};
};

// One request read from the start of what a client has sent so far.
struct RequestParse {
    enum class State { Incomplete, Complete, Failed };
    State state{State::Incomplete};
    HttpRequest request;   // when Complete
    qsizetype consumed{0}; // when Complete: the bytes of the request line, headers and body
    int status{0};         // when Failed: the status to answer with, and its text
    QByteArray text;
};
RequestParse parseRequest(const QByteArray& received, qsizetype maxHeaderBytes, qsizetype maxBodyBytes);

// The reason phrase sent with a status.
QByteArray reasonPhrase(int status);

} // namespace localservice
