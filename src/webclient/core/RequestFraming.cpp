/*
 * Builds the raw request text for each RequestKind: a GET shape for Get, Date and TokenPw, a JSON
 * POST of "{}" for UsageAlert, a JSON POST for Image, and a chat POST for every other kind. Each
 * shape adds its headers to an HTTPHeaders list in a fixed order, and join sets the request line,
 * the headers, a blank line and the body one after another. Values taken from settings pass
 * through headerText so a line break cannot split a header.
 */
#include "webclient/core/RequestFraming.h"

#include "platform/ServiceHeaders.h"
#include "platform/Text.h"
#include "webclient/core/HTTPModule.h"

#include <array>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace RequestFraming {

namespace {

// A header value from text: line breaks become one blank (the rest of the cleaning is in HTTPHeaders).
QByteArray headerText(const QString& text)
{
    QString value = text;
    // CR LF is replaced first, so a CR LF line break gives one blank, not two; lone CR and LF
    // follow.
    value.replace(u"\r\n"_s, u" "_s).replace(u'\r', u' ').replace(u'\n', u' ');
    return value.toUtf8();
}

void addServiceHeaders(HTTPHeaders& headers)
{
    for (const auto& [name, value] : ServiceHeaders::shared())
        headers.Add(name, value);
}

QByteArray join(const QByteArray& requestLine, const HTTPHeaders& headers, const QByteArray& body)
{
    // headers.Data() already ends each header with CR LF, so the extra CR LF here is the blank
    // line that closes the header block.
    return requestLine + "\r\n" + headers.Data() + "\r\n" + body;
}

} // namespace

QByteArray TextEncodingOf(const QString& charset)
{
    static const std::array<std::pair<QStringView, const char*>, 8> table{{
        {u"", "mac_roman"},
        {u"Western", "mac_roman"},
        {u"Japanese", "mac_japanese"},
        {u"Cyrillic", "mac_cyrillic"},
        {u"Greek", "mac_greek"},
        {u"Central European", "mac_centeuro"},
        {u"Turkish", "mac_turkish"},
        {u"Icelandic", "mac_iceland"},
    }};
    for (const auto& [name, value] : table) {
        // Names not in the table give an empty value, and Build then leaves the Text-Encoding
        // header out.
        if (Text::equals(charset, name))
            return value;
    }
    return {};
}

bool SendsTemperature(const QString& model)
{
    // The listed model ids get no Temperature header; any other id, unknown ones included, gets
    // it.
    for (const QStringView fixed : {u"gpt-5", u"gpt-5.1", u"gpt-5.4-mini", u"gpt-5.6-luna", u"gpt-6-luna"}) {
        if (Text::equals(model, fixed))
            return false;
    }
    return true;
}

QByteArray Build(Request& r)
{
    // Runs before any shape is chosen, so every kind writes the query into its request line;
    // formData is cleared so a second Build does not append it again.
    if (!r.formData.isEmpty() && !r.sendFormAfter) {
        r.path += '?' + r.formData;
        r.formData.clear();
    }
    const RequestKind kind = r.kind;
    const QByteArray apiKey = r.keyAllowed ? headerText(r.apiKey) : QByteArray();
    HTTPHeaders h;

    if (kind == RequestKind::Get || kind == RequestKind::Date || kind == RequestKind::TokenPw) {
        h.Add("User-Agent", r.client);
        h.Add("Host", r.host);
        h.Add("Connection", "close");
        h.Combine(r.extras);
        // The extras come after the fixed headers, so a name already present is sent a second time
        // rather than replaced.
        return join((r.headRequest ? "HEAD " : "GET ") + r.path + " HTTP/1.1", h, {});
    }

    if (kind == RequestKind::UsageAlert) {
        const QByteArray body = "{}";
        h.Add("Host", r.host);
        h.Add("Content-Type", "application/json; charset=utf-8");
        // Content-Length counts the bytes of the body, here 2.
        h.Add("Content-Length", QByteArray::number(body.size()));
        h.Add("Connection", "close");
        h.Combine(r.extras);
        return join("POST " + r.path + " HTTP/1.1", h, body);
    }

    const bool noProxy = r.currentProxyServer.isEmpty();
    if (kind == RequestKind::Image) {
        // The prompt must already be JSON-escaped; the prompt as typed travels separately in the
        // Prompt header below.
        const QByteArray body = "{\"prompt\": \"" + r.imagePromptEscaped.toUtf8() + "\", \"n\": 1, \"size\": \"" +
                                r.imageSize.toUtf8() + "\"}";
        h.Add("Host", r.host);
        h.Add("Content-Type", "application/json; charset=utf-8");
        h.Add("Content-Length", QByteArray::number(body.size()));
        addServiceHeaders(h);
        if (r.credentialsAllowed)
            h.Add("API-Key", apiKey);
        // Example: a proxy server setting of five or more characters adds Standard-POST; a shorter
        // non-empty one does not.
        if (r.currentProxyServer.size() > 4)
            h.Add("Standard-POST", headerText(r.overridePOST));
        if (noProxy) {
            h.Add("Theme", headerText(r.theme));
            h.Add("Speech-Enabled", headerText(r.speechEnabled));
            if (r.credentialsAllowed)
                h.Add("Email", headerText(r.email));
            h.Add("Usage-Level", headerText(r.usageLevel));
        }
        h.Add("Prompt", headerText(r.imagePrompt));
        h.Add("Size", headerText(r.imageSize));
        h.Add("Number", "1");
        return join("POST " + r.path + " HTTP/1.1", h, body);
    }

    // Every other kind is a chat request to the maker's proxy.
    if (r.chatBody.isEmpty())
        return {};
    h.Add("Host", r.host);
    h.Add("Content-Type", "application/json; charset=utf-8");
    h.Add("Content-Length", QByteArray::number(r.chatBody.size()));
    h.Add("User-Agent", r.client);
    h.Add("Connection", "close");
    h.Add("AI-Model", headerText(r.model));
    addServiceHeaders(h);
    if (r.credentialsAllowed)
        h.Add("API-Key", apiKey);
    h.Add("URL-Encoded", "false");
    h.Add("Tokens", QByteArray::number(r.maxTokens));
    h.Add("Initial-Prompt", headerText(r.initialPromptEscaped));
    if (SendsTemperature(r.model))
        h.Add("Temperature", headerText(r.temperature));
    if (const QByteArray encoding = TextEncodingOf(r.charset); !encoding.isEmpty())
        h.Add("Text-Encoding", encoding);
    // With a proxy server set, the personal settings go out as "Hidden", and Usage-Level is not
    // sent at all.
    if (!noProxy) {
        h.Add("Theme", "Hidden");
        h.Add("Speech-Enabled", "Hidden");
        if (r.credentialsAllowed)
            h.Add("Email", "Hidden");
        h.Add("Standard-POST", headerText(r.overridePOST));
    } else {
        h.Add("Theme", headerText(r.theme));
        h.Add("Speech-Enabled", headerText(r.speechEnabled));
        if (r.credentialsAllowed)
            h.Add("Email", headerText(r.email));
        h.Add("Usage-Level", headerText(r.usageLevel));
    }
    return join("POST " + r.path + " HTTP/1.1", h, r.chatBody);
}

} // namespace RequestFraming
