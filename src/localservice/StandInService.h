#pragma once

#include "localservice/HttpServer.h"
#include "localservice/RequestPolicy.h"
#include "localservice/ServiceSettings.h"

#include <QHash>
#include <QObject>

#include <chrono>
#include <functional>

namespace localservice::chatproxy {
struct Request;
}
namespace localservice::imageproxy {
struct Request;
}

// What the program expects of the maker's web services, served on this machine: the HTTPS probe, the chat
// proxy (forwarding to a chat-completions service of the user's choice), the server date and the notice
// file, the image proxy and its test. Every path is one small handler in the route table.
namespace localservice {

class StandInService : public QObject {
    Q_OBJECT
public:
    // Gets each line as it is, clients' text included: the printer escapes it (printedLogLine).
    using Log = std::function<void(const QString& line)>;

    StandInService(ServiceSettings settings, Log log, QObject* parent = nullptr);
    ~StandInService() override;

    // What the server calls for every request.
    HttpServer::Handler handler();
    // Adds or replaces the handler of a method and path. Every request passes `refusal` (RequestPolicy.h)
    // first; a POST route takes only Orvane's own requests unless told otherwise.
    void route(const QByteArray& method, const QByteArray& path, HttpServer::Handler handler);
    void route(const QByteArray& method, const QByteArray& path, Access access, HttpServer::Handler handler);
    // How long the upstream service may stay silent, and how long its whole answer may take (a service that
    // drips a byte at a time stays within the first), before the request ends as 504.
    void setUpstreamTimeout(std::chrono::milliseconds timeout) { m_upstreamTimeout = timeout; }
    void setUpstreamDeadline(std::chrono::milliseconds deadline) { m_upstreamDeadline = deadline; }
    // How many interim (1xx) replies an upstream service may send before its answer; beyond them the answer
    // is refused as too large, as one whose header block passes HttpServer::MaxHeaderBytes.
    static constexpr int MaxInterimReplies = 8;

    // The answer to a chat while no upstream service is set.
    QString noUpstreamText() const;
    // The notice file: the current version, nothing to offer, no message, no lock.
    static QByteArray noticeText();

    // A usage alert as it came in.
    struct UsageAlert {
        QByteArray level;
        QByteArray tokens;
        QByteArray images;
        QByteArray costMicroUSD;
        bool encrypted{false};
    };
    const QList<UsageAlert>& usageAlerts() const { return m_usageAlerts; }

private:
    void dispatch(const HttpRequest& request, const Responder& responder);
    void noticeFile(const Responder& responder);
    void usageAlert(const HttpRequest& request, const Responder& responder);
    void chatProxy(const HttpRequest& request, const Responder& responder);
    void forward(const chatproxy::Request& chat, const Responder& responder);
    void imageProxy(const HttpRequest& request, const Responder& responder);
    void forwardImage(const imageproxy::Request& image, const Responder& responder);
    // Posts `body` to an upstream service; `done` gets its answer, or a status of our own (502: it could not
    // be reached, 504: it fell silent) with the message to pass on.
    using UpstreamDone = std::function<void(int status, const QByteArray& body, const QString& failure)>;
    void postUpstream(const QString& url, const QByteArray& key, const QByteArray& body, const QString& what,
                      UpstreamDone done);

    ServiceSettings m_settings;
    Log m_log;
    struct Route {
        Access access{Access::Local};
        HttpServer::Handler handler;
    };
    QHash<QByteArray, QHash<QByteArray, Route>> m_routes; // path -> method -> route
    std::chrono::milliseconds m_upstreamTimeout{std::chrono::minutes(5)};
    std::chrono::milliseconds m_upstreamDeadline{std::chrono::minutes(10)};
    QList<UsageAlert> m_usageAlerts;
};

} // namespace localservice
