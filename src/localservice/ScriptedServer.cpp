/*
 * Answers test requests from queues of scripted replies kept per path. handle records each
 * request, takes the next queued reply or the fallback, emits a signal, and then answers at once,
 * after a delay, or when releaseHeld runs. answer turns a reply into a full response, a partial
 * one or a closed connection.
 */
#include "localservice/ScriptedServer.h"

#include <QTimer>

namespace localservice {

ScriptedServer::ScriptedServer(QObject* parent)
    : QObject(parent),
      m_server(std::make_unique<HttpServer>(
          [this](const HttpRequest& request, const Responder& responder) { handle(request, responder); }))
{
    m_fallback.status = 404;
    m_fallback.body = "No reply queued for this path.";
}

ScriptedServer::~ScriptedServer() = default;

void ScriptedServer::setTls(const QSslCertificate& certificate, const QSslKey& key, HttpServer::Transport transport)
{
    m_server->setTls(certificate, key, transport);
}

bool ScriptedServer::listen(quint16 port) { return m_server->listenOnLoopback(port); }

void ScriptedServer::stop() { m_server->close(); }

quint16 ScriptedServer::port() const { return m_server->serverPort(); }

QString ScriptedServer::url(const QString& path) const
{
    return url(path, m_server->transport() == HttpServer::Transport::Tls);
}

QString ScriptedServer::url(const QString& path, bool secure) const { return m_server->baseUrl(secure) + path; }

void ScriptedServer::enqueue(const QByteArray& path, const ScriptedReply& reply) { m_queues[path].push_back(reply); }

// Held entries are taken out of the list before any is answered, so answering cannot disturb the
// loop, and an empty path releases all of them. Hold and delay are cleared so each released reply
// is sent at once.
void ScriptedServer::releaseHeld(const QByteArray& path)
{
    QList<Held> released;
    for (auto it = m_held.begin(); it != m_held.end();) {
        if (path.isEmpty() || it->path == path) {
            released.append(*it);
            it = m_held.erase(it);
        } else {
            ++it;
        }
    }
    for (const Held& held : released) {
        ScriptedReply now = held.reply;
        now.hold = false;
        now.delayMs = 0;
        answer(now, held.responder);
    }
}

void ScriptedServer::handle(const HttpRequest& request, const Responder& responder)
{
    m_requests.append(request);
    ScriptedReply reply = m_fallback;
    auto queue = m_queues.find(request.path);
    if (queue != m_queues.end() && !queue->empty()) {
        reply = queue->front();
        queue->pop_front();
    }
    // Emitted before answering, so a connected slot sees the request before any reply goes out.
    emit requestReceived(request);
    // Hold wins over delay, and a held reply keeps its responder until it is released.
    if (reply.hold) {
        m_held.append({request.path, reply, responder});
        return;
    }
    if (reply.delayMs > 0) {
        // The timer uses this server as its context, so it does not fire once the server is gone.
        QTimer::singleShot(reply.delayMs, this, [this, reply, responder] { answer(reply, responder); });
        return;
    }
    answer(reply, responder);
}

void ScriptedServer::answer(const ScriptedReply& reply, const Responder& responder)
{
    // Closing wins over every other reply setting, and a sendOnly of 0 or more sends a partial
    // response.
    if (reply.closeWithoutReply)
        return responder.closeWithoutReply();
    const HttpResponse response{reply.status, reply.headers, reply.body};
    if (reply.sendOnly >= 0)
        responder.respondPartially(response, reply.sendOnly, reply.thenClose);
    else
        responder.respond(response);
}

} // namespace localservice
