#pragma once

#include "localservice/HttpServer.h"
#include "platform/TextEncoding.h"

#include <QList>
#include <QString>

#include <optional>

// The chat proxy's translation between the program's proxy request and a standard chat-completions
// service: read the request, write the standard body, read the standard answer, write the proxy's reply.
namespace localservice::chatproxy {

using namespace Qt::Literals::StringLiterals;

struct Message {
    QString role;
    QString content;
};

struct Request {
    QString model;
    QList<Message> messages;
    QByteArray temperature; // a JSON number from the "Temperature" header, or empty: none is sent
    qint64 maxTokens{0};    // the "Tokens" header; 0: no limit is sent
    QByteArray apiKey;      // the "API-Key" header; empty: the service's own key pays
    TextEncoding::Encoding replyEncoding{TextEncoding::Encoding::MacRoman};
};

// "Text-Encoding" names the encoding of the answer: "mac_japanese" Shift JIS, "mac_cyrillic" Mac
// Cyrillic, "mac_centeuro" Mac Central European, anything else (or none) Mac Roman.
TextEncoding::Encoding replyEncoding(QByteArrayView textEncoding);
// The message texts in the body are in the script encodings only; everything else is UTF-8.
TextEncoding::Encoding messageEncoding(QByteArrayView textEncoding);

std::optional<Request> readRequest(const HttpRequest& request, QString* error);

struct UpstreamOptions {
    QString model; // sent instead of the request's model when set
    QString tokenField{u"max_tokens"_s};
};
// The standard chat-completions body, UTF-8 JSON.
QByteArray upstreamBody(const Request& request, const UpstreamOptions& options);

struct Answer {
    QString text;
    QString model;
    qint64 inputTokens{0};
    qint64 outputTokens{0};
};
std::optional<Answer> readAnswer(const QByteArray& body, QString* error);
// The message of an error document ({"error": {"message": ...}}), else the body as text.
QString errorMessage(const QByteArray& body);

// The proxy's reply body: every line break written "<br>", in the encoding.
QByteArray replyBody(const QString& text, TextEncoding::Encoding encoding);
// The usage headers of an answer; `sharedKey`: the service's own key paid.
HttpHeaderList usageHeaders(const Answer& answer, bool sharedKey);

} // namespace localservice::chatproxy
