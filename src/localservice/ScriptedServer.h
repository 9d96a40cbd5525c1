#pragma once

#include "localservice/HttpServer.h"

#include <QHash>
#include <QObject>

#include <deque>
#include <memory>

// The local service in scripted mode, for tests: each path answers with the replies queued for it, in
// order, and every request is recorded.
//
//     ScriptedServer server;
//     server.enqueue(ServicePaths::ServerDate, {.body = "2026-03-01"});
//     server.enqueue(ServicePaths::ChatProxy, {.closeWithoutReply = true});
//     ... fetch server.url(QLatin1StringView(ServicePaths::ServerDate)) ...
//     server.requests()[0].header("Accept")
namespace localservice {

using namespace Qt::Literals::StringLiterals;

struct ScriptedReply {
    int status{200};
    HttpHeaderList headers{};
    QByteArray body{};
    int delayMs{0};                // wait this long before answering
    bool closeWithoutReply{false}; // close the connection instead of answering
    qsizetype sendOnly{-1};        // send only this many bytes of the body, then stay silent...
    bool thenClose{false};         // ...or close the connection
    bool hold{false};              // answer only at releaseHeld()
};

class ScriptedServer : public QObject {
    Q_OBJECT
public:
    explicit ScriptedServer(QObject* parent = nullptr);
    ~ScriptedServer() override;

    // TLS (see HttpServer::setTls); call before listen().
    void setTls(const QSslCertificate& certificate, const QSslKey& key, HttpServer::Transport transport);
    // On 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0);
    // Stops listening: new connections are refused.
    void stop();
    quint16 port() const;
    // "http://127.0.0.1:<port><path>", or https when the server speaks only TLS.
    QString url(const QString& path = u"/"_s) const;
    QString url(const QString& path, bool secure) const;

    // Replies for a path (the target without its query), answered in order.
    void enqueue(const QByteArray& path, const ScriptedReply& reply);
    // The reply once a path's queue is empty; by default a 404.
    void setFallback(const ScriptedReply& reply) { m_fallback = reply; }
    // Answers every held reply (those held for `path` alone, when given), in the order they were held.
    void releaseHeld(const QByteArray& path = {});

    const QList<HttpRequest>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

    HttpServer& server() { return *m_server; }

signals:
    void requestReceived(const localservice::HttpRequest& request);

private:
    void handle(const HttpRequest& request, const Responder& responder);
    void answer(const ScriptedReply& reply, const Responder& responder);

    QHash<QByteArray, std::deque<ScriptedReply>> m_queues;
    ScriptedReply m_fallback;
    QList<HttpRequest> m_requests;
    struct Held {
        QByteArray path;
        ScriptedReply reply;
        Responder responder;
    };
    QList<Held> m_held;
    std::unique_ptr<HttpServer> m_server; // last, so its connections go before the script they call
};

} // namespace localservice
