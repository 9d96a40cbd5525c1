#include "localservice/StandInService.h"

#include "localservice/ChatProxy.h"
#include "localservice/ImageProxy.h"
#include "localservice/UpstreamRequest.h"
#include "platform/Files.h"
#include "platform/ServicePaths.h"
#include "state/Version.h"

#include <QDate>
#include <QTimer>
#include <QUrl>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace localservice {
namespace {

HttpResponse text(int status, const QByteArray& body) { return {status, {{"Content-Type", "text/plain"}}, body}; }

HttpResponse picture(const QByteArray& png) { return {200, {{"Content-Type", "image/png"}}, png}; }

} // namespace

StandInService::StandInService(ServiceSettings settings, Log log, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_log(std::move(log))
{
    route("GET", ServicePaths::HttpsProbe,
          [](const HttpRequest&, const Responder& r) { r.respond(text(200, "true")); });
    route("POST", ServicePaths::ChatProxy,
          [this](const HttpRequest& request, const Responder& r) { chatProxy(request, r); });
    route("GET", ServicePaths::ServerDate, [](const HttpRequest&, const Responder& r) {
        r.respond(text(200, QDate::currentDate().toString(u"yyyy-MM-dd"_s).toLatin1()));
    });
    route("GET", ServicePaths::NoticeFile, [this](const HttpRequest&, const Responder& r) { noticeFile(r); });
    route("GET", ServicePaths::RemoteTokenFile, [this](const HttpRequest&, const Responder& r) {
        if (m_settings.remoteToken.isEmpty())
            return r.respond(text(404, "No remote token is set in the local service's settings."));
        r.respond(text(200, m_settings.remoteToken));
    });
    route("POST", ServicePaths::UsageAlert,
          [this](const HttpRequest& request, const Responder& r) { usageAlert(request, r); });
    route("POST", ServicePaths::ImageProxy,
          [this](const HttpRequest& request, const Responder& r) { imageProxy(request, r); });
    // The test picture never costs anything: it is always drawn here.
    const auto testImage = [](const HttpRequest&, const Responder& r) {
        r.respond(picture(imageproxy::drawnImage(u"A cute cat"_s, imageproxy::drawnSize(u"64x64"_s))));
    };
    route("GET", ServicePaths::ImageTest, testImage);
    route("POST", ServicePaths::ImageTest, testImage);
}

StandInService::~StandInService() = default;

HttpServer::Handler StandInService::handler()
{
    return [this](const HttpRequest& request, const Responder& responder) { dispatch(request, responder); };
}

void StandInService::route(const QByteArray& method, const QByteArray& path, HttpServer::Handler handler)
{
    route(method, path, method == "POST" ? Access::OwnClient : Access::Local, std::move(handler));
}

void StandInService::route(const QByteArray& method, const QByteArray& path, Access access, HttpServer::Handler handler)
{
    m_routes[path][method] = {access, std::move(handler)};
}

QString StandInService::noUpstreamText() const
{
    return u"No chat service is connected to the local service yet. Set upstreamUrl in "_s + m_settings.path +
           u" and restart it."_s;
}

QByteArray StandInService::noticeText()
{
    return "currentX: " + Version::Text.toUtf8() +
           "\n"
           "currentXChangeLog: \n"
           "xUrl: \n"
           "serverMessage: \n"
           "lockApplication: false\n";
}

void StandInService::noticeFile(const Responder& responder)
{
    if (m_settings.noticeFile.isEmpty())
        return responder.respond(text(200, noticeText()));
    // A few lines of text; the user named the file, so a link to it is fine, but never a FIFO or a device.
    const Files::WholeFile file = Files::readWholeFile(m_settings.noticeFile, 1024 * 1024, Files::Links::Follow);
    if (!file.bytes)
        return responder.respond(text(
            500, (u"The notice file "_s + m_settings.noticeFile + u" could not be read: "_s + file.error).toUtf8()));
    responder.respond(text(200, *file.bytes));
}

void StandInService::usageAlert(const HttpRequest& request, const Responder& responder)
{
    // Figures only, kept short: the e-mail address stays out of the log.
    const auto field = [&request](QByteArrayView name) { return request.header(name).left(40); };
    const UsageAlert alert{field("X-Orvane-Usage-Level"), field("X-Orvane-Input-Tokens"), field("X-Orvane-Image-Count"),
                           field("X-Orvane-Cost-MicroUSD"), request.encrypted};
    m_usageAlerts.append(alert);
    if (m_log)
        m_log(u"  usage alert: "_s + QString::fromUtf8(alert.level) + u", "_s + QString::fromUtf8(alert.tokens) +
              u" tokens, "_s + QString::fromUtf8(alert.images) + u" images, "_s +
              QString::fromUtf8(alert.costMicroUSD) + u" micro-dollars"_s);
    responder.respond(text(200, "OK"));
}

void StandInService::dispatch(const HttpRequest& request, const Responder& responder)
{
    const auto byPath = m_routes.constFind(request.path);
    const Route* found = nullptr;
    if (byPath != m_routes.cend()) {
        const auto byMethod = byPath->constFind(request.method);
        found = byMethod == byPath->cend() ? nullptr : &*byMethod;
    }
    const std::optional<Refusal> refused = refusal(request, found ? found->access : Access::Local);
    if (m_log)
        m_log(QString::fromLatin1(request.method + ' ' + request.path) + (request.encrypted ? u" (TLS)"_s : QString()) +
              (refused ? u" refused: "_s + QString::fromLatin1(refused->text) : QString()));
    if (refused)
        return responder.respond(text(refused->status, refused->text));
    if (byPath == m_routes.cend())
        return responder.respond(text(404, "Not served by the local service."));
    if (!found)
        return responder.respond(text(405, "Method not allowed."));
    found->handler(request, responder);
}

void StandInService::chatProxy(const HttpRequest& request, const Responder& responder)
{
    QString error;
    const std::optional<chatproxy::Request> chat = chatproxy::readRequest(request, &error);
    if (!chat) {
        const auto encoding = chatproxy::replyEncoding(request.header("Text-Encoding"));
        return responder.respond(
            text(400, chatproxy::replyBody(u"The chat request could not be read: "_s + error, encoding)));
    }
    if (m_settings.upstreamUrl.isEmpty())
        return responder.respond(text(200, chatproxy::replyBody(noUpstreamText(), chat->replyEncoding)));
    forward(*chat, responder);
}

void StandInService::forward(const chatproxy::Request& chat, const Responder& responder)
{
    const bool sharedKey = chat.apiKey.isEmpty();
    const QString model = m_settings.upstreamModel.isEmpty() ? chat.model : m_settings.upstreamModel;
    const auto encoding = chat.replyEncoding;
    const QString upstreamHost = QUrl(m_settings.upstreamUrl).host();
    const auto finish = [responder, encoding](int status, const QString& message, HttpHeaderList headers = {}) {
        headers.prepend("Content-Type", "text/plain");
        responder.respond({status, headers, chatproxy::replyBody(message, encoding)});
    };
    postUpstream(m_settings.upstreamUrl, sharedKey ? m_settings.upstreamKey : chat.apiKey,
                 chatproxy::upstreamBody(chat, {m_settings.upstreamModel, m_settings.upstreamTokenField}),
                 u"chat service"_s,
                 [finish, model, sharedKey, upstreamHost](int status, const QByteArray& body, const QString& failure) {
                     if (!failure.isEmpty())
                         return finish(status, failure);
                     if (status != 200)
                         return finish(status, chatproxy::errorMessage(body));
                     QString error;
                     std::optional<chatproxy::Answer> answer = chatproxy::readAnswer(body, &error);
                     if (!answer)
                         return finish(502, u"The answer of the chat service at "_s + upstreamHost +
                                                u" could not be read: "_s + error);
                     if (answer->model.isEmpty())
                         answer->model = model;
                     finish(200, answer->text, chatproxy::usageHeaders(*answer, sharedKey));
                 });
}

void StandInService::imageProxy(const HttpRequest& request, const Responder& responder)
{
    QString error;
    const std::optional<imageproxy::Request> image = imageproxy::readRequest(request, &error);
    if (!image)
        return responder.respond(text(400, (u"The image request could not be read: "_s + error).toUtf8()));
    if (m_settings.imageUpstreamUrl.isEmpty())
        return responder.respond(picture(imageproxy::drawnImage(image->prompt, imageproxy::drawnSize(image->size))));
    forwardImage(*image, responder);
}

void StandInService::forwardImage(const imageproxy::Request& image, const Responder& responder)
{
    const bool sharedKey = image.apiKey.isEmpty();
    const QString upstreamHost = QUrl(m_settings.imageUpstreamUrl).host();
    postUpstream(m_settings.imageUpstreamUrl, sharedKey ? m_settings.upstreamKey : image.apiKey,
                 imageproxy::upstreamBody(image, {m_settings.imageUpstreamModel, m_settings.imageUpstreamSize}),
                 u"images service"_s,
                 [responder, upstreamHost](int status, const QByteArray& body, const QString& failure) {
                     if (!failure.isEmpty())
                         return responder.respond(text(status, failure.toUtf8()));
                     if (status != 200)
                         return responder.respond(text(status, chatproxy::errorMessage(body).toUtf8()));
                     QString error;
                     const std::optional<QByteArray> png = imageproxy::readAnswer(body, &error);
                     if (!png)
                         return responder.respond(text(502, (u"The answer of the images service at "_s + upstreamHost +
                                                             u" could not be read: "_s + error)
                                                                .toUtf8()));
                     responder.respond(picture(*png));
                 });
}

void StandInService::postUpstream(const QString& url, const QByteArray& key, const QByteArray& body,
                                  const QString& what, UpstreamDone done)
{
    const QString upstreamHost = QUrl(url).host();
    // The program takes answers of this size; a larger one is not worth keeping. The header blocks are
    // bounded as the server bounds a request's, and read by our own reader, which stops at the bound.
    auto* socket = new UpstreamRequest({.headerBytes = HttpServer::MaxHeaderBytes,
                                        .interimReplies = MaxInterimReplies,
                                        .bodyBytes = HttpServer::MaxBodyBytes},
                                       this);
    HttpHeaderList headers;
    if (!key.isEmpty())
        headers.append("Authorization", "Bearer " + key);

    auto* silence = new QTimer(socket);
    silence->setSingleShot(true);
    silence->setInterval(m_upstreamTimeout);
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    auto finish = [this, socket, silence, deadline, done](int status, const QByteArray& answer,
                                                          const QString& failure) {
        if (m_log)
            m_log(u"  upstream: "_s + QString::number(status));
        done(status, answer, failure);
        silence->stop();
        deadline->stop();
        silence->disconnect(this);
        deadline->disconnect(this);
        socket->disconnect(this);
        socket->deleteLater();
    };
    const auto tooLate = [finish, what, upstreamHost] {
        finish(504, {}, u"The "_s + what + u" at "_s + upstreamHost + u" did not answer in time."_s);
    };
    connect(silence, &QTimer::timeout, this, tooLate);
    connect(deadline, &QTimer::timeout, this, tooLate);
    connect(socket, &UpstreamRequest::progress, silence, qOverload<>(&QTimer::start));
    connect(socket, &UpstreamRequest::failed, this, [finish, socket, what, upstreamHost](int code) {
        if (code == UpstreamReplyReader::BodyTooLarge || code == UpstreamReplyReader::HeadersTooLarge)
            return finish(502, {}, u"The answer of the "_s + what + u" at "_s + upstreamHost + u" was too large."_s);
        // The service was reached and answered; what it sent breaks the rules of HTTP.
        if (code == UpstreamReplyReader::Malformed)
            return finish(502, {},
                          u"The "_s + what + u" at "_s + upstreamHost + u" sent an answer that could not be read."_s);
        // Once the service has sent anything at all, a failure is an answer cut short, not a service out of reach.
        if (socket->answerStarted())
            return finish(502, {},
                          u"The answer of the "_s + what + u" at "_s + upstreamHost + u" broke off (error "_s +
                              QString::number(code) + u")."_s);
        finish(502, {},
               u"The "_s + what + u" at "_s + upstreamHost + u" could not be reached (error "_s +
                   QString::number(code) + u")."_s);
    });
    connect(socket, &UpstreamRequest::finished, this,
            [finish](int status, const QByteArray& answer) { finish(status, answer, {}); });
    silence->start();
    deadline->start(m_upstreamDeadline);
    socket->post(url, headers, body, u"application/json"_s);
}

} // namespace localservice
