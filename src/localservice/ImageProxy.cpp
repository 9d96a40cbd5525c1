/*
 * Turns the program's image request into a body for a standard images endpoint and that endpoint's
 * answer back into PNG bytes, or draws a picture itself when no endpoint is used. readRequest
 * yields the Request, upstreamBody and readAnswer handle the upstream exchange, and drawnSize with
 * drawnImage make the local picture from the size text and prompt.
 */
#include "localservice/ImageProxy.h"

#include "localservice/Json.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace localservice::imageproxy {
namespace {

// Limits that drawnSize applies to each side of a local drawing, in pixels.
constexpr int MIN_SIDE = 16;
constexpr int MAX_SIDE = 1024;

// Encodes the image as PNG into memory, because the buffer writes straight into the returned
// array.
QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

std::optional<Request> readRequest(const HttpRequest& http, QString* error)
{
    QString jsonError;
    const std::optional<json::Value> body = json::parse(http.body, &jsonError);
    // A body that does not parse reports the parser's message, and one that parses to an array,
    // string or number reports that it is no object.
    if (!body || body->type != json::Value::Type::Object) {
        *error = body ? u"the body is not a JSON object"_s : jsonError;
        return std::nullopt;
    }
    const json::Value* prompt = body->member(u"prompt");
    if (!prompt || !prompt->isString()) {
        *error = u"the body has no \"prompt\" text"_s;
        return std::nullopt;
    }
    const json::Value* size = body->member(u"size");
    // The size is kept only when it is text and is empty otherwise; the key is the API-Key header
    // with surrounding whitespace trimmed.
    return Request{prompt->string, size && size->isString() ? size->string : QString(),
                   http.header("API-Key").trimmed()};
}

QSize drawnSize(const QString& size)
{
    const QStringList sides = size.trimmed().split(u'x');
    bool wideOk = false;
    bool highOk = false;
    // Both sides must parse, so exactly one 'x' is needed: "300x200" gives 300 by 200, "2000x-5"
    // is clamped to 1024 by 16, and "256" or "big" falls back to 256 by 256.
    const int wide = sides.size() == 2 ? sides[0].toInt(&wideOk) : 0;
    const int high = sides.size() == 2 ? sides[1].toInt(&highOk) : 0;
    if (!wideOk || !highOk)
        return {256, 256};
    return {std::clamp(wide, MIN_SIDE, MAX_SIDE), std::clamp(high, MIN_SIDE, MAX_SIDE)};
}

QByteArray drawnImage(const QString& prompt, QSize size)
{
    // Colours and shapes come from a digest of the prompt: different prompts look different, the same
    // prompt looks the same.
    const QByteArray d = QCryptographicHash::hash(prompt.toUtf8(), QCryptographicHash::Sha256);
    // Indices past the digest's 32 bytes wrap round, because the shapes read up to index 42.
    const auto byte = [&d](int i) { return quint8(d[i % d.size()]); };
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(byte(0), byte(1), byte(2)));
    sky.setColorAt(1, QColor(byte(3), byte(4), byte(5)));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    // Three to six circles are drawn, each taking six digest bytes from index 7: three for colour,
    // one for radius and two for position.
    const int shapes = 3 + byte(6) % 4;
    for (int i = 0; i < shapes; ++i) {
        const int at = 7 + i * 6;
        painter.setBrush(QColor(byte(at), byte(at + 1), byte(at + 2), 200));
        // The radius is 8 to 31 percent of the width and at least 2 pixels; for a width of 256 and
        // a radius byte of 0 it is 256 * 8 / 100 = 20.
        const int r = std::max(2, size.width() * (8 + byte(at + 3) % 24) / 100);
        const int x = size.width() * byte(at + 4) / 255;
        const int y = size.height() * byte(at + 5) / 255;
        painter.drawEllipse(QPoint(x, y), r, r);
    }
    painter.end();
    return png(image);
}

QByteArray upstreamBody(const Request& request, const UpstreamOptions& options)
{
    QByteArray out = "{";
    if (!options.model.isEmpty())
        out += "\"model\":" + json::quote(options.model) + ",";
    out += "\"prompt\":" + json::quote(request.prompt) + ",\"n\":1";
    // A configured size replaces the one asked for, and model and size are left out when empty,
    // e.g. {"model":"m","prompt":"p","n":1,"size":"512x512"}.
    const QString size = options.size.isEmpty() ? request.size : options.size;
    if (!size.isEmpty())
        out += ",\"size\":" + json::quote(size);
    return out + "}";
}

std::optional<QByteArray> readAnswer(const QByteArray& body, QString* error)
{
    QString jsonError;
    const std::optional<json::Value> answer = json::parse(body, &jsonError);
    const json::Value* data = answer ? answer->member(u"data") : nullptr;
    const json::Value* first =
        data && data->type == json::Value::Type::Array && !data->array.isEmpty() ? &data->array.first() : nullptr;
    const json::Value* encoded = first ? first->member(u"b64_json") : nullptr;
    // Any break in the path data[0].b64_json gives one error: the parser's message if the answer
    // is not JSON, otherwise that it holds no picture.
    if (!encoded || !encoded->isString()) {
        *error = answer ? u"it holds no picture (data[0].b64_json)"_s : jsonError;
        return std::nullopt;
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(encoded->string.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        *error = u"its picture is not base64"_s;
        return std::nullopt;
    }
    // Bytes that already start with the PNG signature are returned unchanged.
    if (decoded.decoded.startsWith("\x89PNG\r\n\x1a\n"))
        return decoded.decoded;
    // Another format (JPEG, WebP): the program shows PNG only.
    const QImage image = QImage::fromData(decoded.decoded);
    if (image.isNull()) {
        *error = u"its picture could not be read"_s;
        return std::nullopt;
    }
    return png(image);
}

} // namespace localservice::imageproxy
