#pragma once

#include "localservice/HttpServer.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

// The image proxy's translation between the program's image request and a standard images endpoint, and
// the picture the service draws itself when no images endpoint is set.
namespace localservice::imageproxy {

struct Request {
    QString prompt;
    QString size;      // as asked, e.g. "256x256"
    QByteArray apiKey; // the "API-Key" header; empty: the service's own key pays
};

// The JSON body {"prompt": ..., "size": ...}; the prompt is required.
std::optional<Request> readRequest(const HttpRequest& request, QString* error);

// "WxH" with each side limited to 16 to 1024 pixels; anything else is 256 x 256.
QSize drawnSize(const QString& size);
// A PNG of that size drawn from the prompt: the same prompt always gives the same picture.
QByteArray drawnImage(const QString& prompt, QSize size);

struct UpstreamOptions {
    QString model; // sent when set
    QString size;  // sent instead of the size asked for, when set
};
// The standard images body, UTF-8 JSON: the prompt, one image, the size.
QByteArray upstreamBody(const Request& request, const UpstreamOptions& options);
// The picture of a standard images answer ({"data": [{"b64_json": ...}]}) as PNG bytes; other formats
// are converted.
std::optional<QByteArray> readAnswer(const QByteArray& body, QString* error);

} // namespace localservice::imageproxy
