/*
 * Decides whether the local service takes a request and prepares outside text for the log. refusal
 * runs its checks in a fixed order and returns the first that fails as a 403: the Host, then the
 * headers only browsers send, then, for the program's own routes, the client header and the body
 * type.
 */
#include "localservice/RequestPolicy.h"

#include "platform/Http.h"
#include "platform/ServiceHeaders.h"
#include "platform/Text.h"

#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace localservice {
namespace {

// Counts headers of that name, compared through Text::equals, so a repeated Host is caught.
int count(const HttpRequest& request, QByteArrayView name)
{
    int n = 0;
    for (const auto& [header, value] : request.headers)
        n += Text::equals(QString::fromLatin1(header), QString::fromLatin1(name)) ? 1 : 0;
    return n;
}

// "127.0.0.1:<port>" or "localhost:<port>"; without a port only when the port is the scheme's own.
bool namesThisService(const HttpRequest& request)
{
    // Exactly one Host header is required; none or two is refused.
    if (count(request, "Host") != 1)
        return false;
    const QString host = QString::fromLatin1(request.header("Host")).trimmed();
    // The last colon splits off the port: "localhost:8080" gives the name localhost and port 8080,
    // and a bracketed IPv6 host matches neither name.
    const qsizetype colon = host.lastIndexOf(u':');
    const QString name = colon < 0 ? host : host.left(colon);
    if (!Text::equals(name, u"127.0.0.1"_s) && !Text::equals(name, u"localhost"_s))
        return false;
    const quint16 defaultPort = request.encrypted ? 443 : 80;
    if (colon < 0)
        return request.localPort == defaultPort;
    const QString port = host.mid(colon + 1);
    bool ok = false;
    const uint value = port.toUInt(&ok);
    // The port must be plain digits equal to the port the request arrived on, so "localhost:" and
    // "localhost:+80" are refused.
    return ok && !port.startsWith(u'+') && value == request.localPort;
}

bool isJson(QByteArrayView contentType)
{
    // Parameters after ';' are ignored, so "application/json; charset=utf-8" counts as JSON.
    const qsizetype semicolon = contentType.indexOf(';');
    const QByteArrayView type = semicolon < 0 ? contentType : contentType.first(semicolon);
    return Text::equals(QString::fromLatin1(type.trimmed()), u"application/json"_s);
}

QString hex(uint value, int digits) { return QString::number(value, 16).rightJustified(digits, u'0'); }

} // namespace

std::optional<Refusal> refusal(const HttpRequest& request, Access access)
{
    if (!namesThisService(request))
        return Refusal{403, "Only requests to 127.0.0.1 or localhost at this port are served."};
    if (request.hasHeader("Origin") || request.hasHeader("Sec-Fetch-Site"))
        return Refusal{403, "Requests from web pages are not served."};
    if (access == Access::OwnClient) {
        if (!Text::equals(QString::fromLatin1(request.header("App-Client")).trimmed(), ServiceHeaders::AppClient))
            return Refusal{403, "Only Orvane's own requests are served here."};
        // An empty body needs no Content-Type.
        if (!request.body.isEmpty() && !isJson(request.header("Content-Type")))
            return Refusal{403, "The body must be sent as application/json."};
    }
    return std::nullopt;
}

QString escapedForLog(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const auto category = c.category();
        const bool control = category == QChar::Other_Control || category == QChar::Other_Format ||
                             category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
        if (!control && c != u'\\')
            out += c;
        else if (c == u'\\')
            out += u"\\\\"_s;
        else if (c.unicode() < 0x100)
            out += u"\\x"_s + hex(c.unicode(), 2);
        else
            out += u"\\u"_s + hex(c.unicode(), 4);
    }
    return out;
}

// Latin-1 maps each byte to one character, so bytes 0x80 to 0x9F come out as C1 controls and are
// escaped.
QString escapedForLog(QByteArrayView bytes) { return escapedForLog(QString::fromLatin1(bytes)); }

QString printedLogLine(const QString& line) { return u"orvane-localservice: "_s + escapedForLog(line); }

QString printableAddress(const QString& url)
{
    return QUrl(url).toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

QString plainUpstreamWarning(const QString& url)
{
    const QUrl parsed(url);
    // Only plain http to a non-loopback address gives a warning; https, other schemes and loopback
    // addresses give an empty string.
    if (!Text::equals(parsed.scheme(), u"http"_s) || Http::isLoopbackAddress(url))
        return {};
    return u"warning: the chat service at "_s + printableAddress(url) +
           u" is reached over plain HTTP, so the API key crosses the network unencrypted; use an https:// address"_s;
}

} // namespace localservice
