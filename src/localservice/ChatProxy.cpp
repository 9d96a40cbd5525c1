/*
 * Translates between the program's chat proxy request and a standard chat-completions exchange.
 * readRequest takes the messages from the JSON body, decoded as the Text-Encoding header says, and
 * takes the model, temperature, token limit and key from headers. upstreamBody writes that as the
 * service's JSON, and readAnswer or errorMessage read what the service sends back. replyBody and
 * usageHeaders shape the reply, with the text in the encoding readRequest chose.
 */
#include "localservice/ChatProxy.h"

#include "localservice/Json.h"
#include "platform/Text.h"

using namespace Qt::Literals::StringLiterals;

namespace localservice::chatproxy {

using TextEncoding::Encoding;

namespace {
bool named(QByteArrayView value, const char* name)
{
    // Both sides are trimmed, so " mac_japanese " still matches.
    return Text::equals(QString::fromLatin1(value).trimmed(), QString::fromLatin1(name));
}
} // namespace

Encoding replyEncoding(QByteArrayView textEncoding)
{
    if (named(textEncoding, "mac_japanese"))
        return Encoding::ShiftJis;
    if (named(textEncoding, "mac_cyrillic"))
        return Encoding::MacCyrillic;
    if (named(textEncoding, "mac_centeuro"))
        return Encoding::MacCentralEurope;
    return Encoding::MacRoman;
}

Encoding messageEncoding(QByteArrayView textEncoding)
{
    const Encoding e = replyEncoding(textEncoding);
    // Only the three script encodings carry over; with no header or any other name the body is
    // read as UTF-8 while the reply still goes out in Mac Roman.
    return e == Encoding::MacRoman ? Encoding::Utf8 : e;
}

std::optional<Request> readRequest(const HttpRequest& http, QString* error)
{
    const QByteArray textEncoding = http.header("Text-Encoding");
    QString jsonError;
    const std::optional<json::Value> body = json::parse(http.body, &jsonError, messageEncoding(textEncoding));
    // A body that parses but is not an object gets its own text; a parse failure passes the
    // parser's message on.
    if (!body || body->type != json::Value::Type::Object) {
        *error = body ? u"the body is not a JSON object"_s : jsonError;
        return std::nullopt;
    }
    const json::Value* messages = body->member(u"messages");
    if (!messages || messages->type != json::Value::Type::Array) {
        *error = u"the body has no \"messages\" list"_s;
        return std::nullopt;
    }
    Request request;
    for (const json::Value& m : messages->array) {
        const json::Value* role = m.member(u"role");
        const json::Value* content = m.member(u"content");
        // One message without a string role or string content rejects the whole request; an empty
        // list is accepted.
        if (!role || !role->isString() || !content || !content->isString()) {
            *error = u"a message lacks its role or text"_s;
            return std::nullopt;
        }
        request.messages.append({role->string, content->string});
    }
    // The AI-Model header wins over the body's "model"; with neither, the model stays empty.
    request.model = QString::fromUtf8(http.header("AI-Model")).trimmed();
    if (request.model.isEmpty()) {
        const json::Value* model = body->member(u"model");
        request.model = model && model->isString() ? model->string : QString();
    }
    const QByteArray temperature = http.header("Temperature").trimmed();
    // Kept as raw bytes only when json::isNumber accepts them, because upstreamBody writes them
    // into the JSON unquoted.
    if (json::isNumber(temperature))
        request.temperature = temperature;
    // toLongLong gives 0 for text that isn't a number, and negatives clamp to 0, so "Tokens: -5"
    // and "Tokens: abc" both mean no limit.
    request.maxTokens = std::max<qint64>(0, http.header("Tokens").trimmed().toLongLong());
    request.apiKey = http.header("API-Key").trimmed();
    request.replyEncoding = replyEncoding(textEncoding);
    return request;
}

QByteArray upstreamBody(const Request& request, const UpstreamOptions& options)
{
    // Example: model "m", one user message "hi", temperature "0.7" and 100 tokens give
    // {"model":"m","messages":[{"role":"user","content":"hi"}],"temperature":0.7,"max_tokens":100}.
    QByteArray out =
        "{\"model\":" + json::quote(options.model.isEmpty() ? request.model : options.model) + ",\"messages\":[";
    for (qsizetype i = 0; i < request.messages.size(); ++i) {
        const Message& m = request.messages[i];
        out +=
            (i ? ",{\"role\":" : "{\"role\":") + json::quote(m.role) + ",\"content\":" + json::quote(m.content) + '}';
    }
    out += ']';
    if (!request.temperature.isEmpty())
        out += ",\"temperature\":" + request.temperature;
    // The limit is left out when it is 0 or when tokenField is set empty.
    if (request.maxTokens > 0 && !options.tokenField.isEmpty())
        out += ',' + json::quote(options.tokenField) + ':' + QByteArray::number(request.maxTokens);
    out += '}';
    return out;
}

std::optional<Answer> readAnswer(const QByteArray& body, QString* error)
{
    QString jsonError;
    const std::optional<json::Value> doc = json::parse(body, &jsonError);
    if (!doc) {
        *error = jsonError;
        return std::nullopt;
    }
    const json::Value* choices = doc->member(u"choices");
    // The answer is choices[0].message.content; a missing or empty choices list, or any missing
    // step, ends in the same error.
    const json::Value* first = choices && !choices->array.isEmpty() ? &choices->array.first() : nullptr;
    const json::Value* message = first ? first->member(u"message") : nullptr;
    const json::Value* content = message ? message->member(u"content") : nullptr;
    if (!content || !content->isString()) {
        *error = u"it holds no answer text"_s;
        return std::nullopt;
    }
    Answer answer;
    answer.text = content->string;
    if (const json::Value* model = doc->member(u"model"); model && model->isString())
        answer.model = model->string;
    // Model and usage are optional; any count not given stays 0.
    if (const json::Value* usage = doc->member(u"usage")) {
        if (const json::Value* in = usage->member(u"prompt_tokens"))
            answer.inputTokens = in->toInteger();
        if (const json::Value* out = usage->member(u"completion_tokens"))
            answer.outputTokens = out->toInteger();
    }
    return answer;
}

QString errorMessage(const QByteArray& body)
{
    if (const std::optional<json::Value> doc = json::parse(body, nullptr)) {
        const json::Value* error = doc->member(u"error");
        const json::Value* message = error ? error->member(u"message") : nullptr;
        if (message && message->isString())
            return message->string;
        // A document whose "error" is a plain string gives that string; a body that doesn't parse
        // is returned whole as UTF-8 text.
        if (error && error->isString())
            return error->string;
    }
    return QString::fromUtf8(body);
}

QByteArray replyBody(const QString& text, Encoding encoding)
{
    QString withBreaks = text;
    // "\r\n" is replaced first so a CRLF becomes one <br>, not two: "a\r\nb\nc\rd" becomes
    // "a<br>b<br>c<br>d".
    withBreaks.replace(u"\r\n"_s, u"<br>"_s).replace(u'\n', u"<br>"_s).replace(u'\r', u"<br>"_s);
    return TextEncoding::encode(withBreaks, encoding);
}

HttpHeaderList usageHeaders(const Answer& answer, bool sharedKey)
{
    // Image count and cost are always "0"; sharedKey goes as "1" or "0".
    return {
        {"X-Orvane-Model", answer.model.toUtf8()},
        {"X-Orvane-Input-Tokens", QByteArray::number(answer.inputTokens)},
        {"X-Orvane-Output-Tokens", QByteArray::number(answer.outputTokens)},
        {"X-Orvane-Image-Count", "0"},
        // The service's prices are unknown here; the program counts the tokens.
        {"X-Orvane-Cost-MicroUSD", "0"},
        {"X-Orvane-Shared-Key", sharedKey ? "1" : "0"},
    };
}

} // namespace localservice::chatproxy
