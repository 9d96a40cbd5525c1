/*
 * Turns a typed address into what the client connects to and writes. ParseURL strips the scheme,
 * splits the authority from the path, reads credentials, host and port, percent-encodes the path
 * with URLEncode, derives the cookie defaults and picks the server or the proxy as the socket
 * target. FormEncode prepares form data through URLEncode, and ResolveReference resolves redirect
 * targets with QUrl against Parts::Absolute.
 */
#include "webclient/core/HttpUrl.h"

#include "webclient/core/HTTPModule.h"

#include <QUrl>

#include <algorithm>

using namespace HTTPModule;

namespace HttpUrl {

namespace {

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool isUnreserved(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           QByteArrayView("$-_.+!*(),").contains(c);
}

// 1 to 65535 written in 1 to 5 digits; 0 otherwise.
int portNumber(QByteArrayView text)
{
    // More than five digits is refused before the loop, which also keeps the int from overflowing;
    // "8080" gives 8080, while "0" or "70000" gives 0.
    if (text.isEmpty() || text.size() > 5)
        return 0;
    int port = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return 0;
        port = port * 10 + (c - '0');
    }
    return port <= 65535 ? port : 0;
}

// Drops a last segment that looks like a file name: "/docs/page.html" gives "/docs/", while
// "/docs/" gives "/docs" because "docs" has no dot.
QByteArray cookiePathOf(const QByteArray& serverPath)
{
    QByteArray path = serverPath;
    if (path.endsWith('/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf('/');
    if (path.sliced(slash + 1).contains('.'))
        path.truncate(slash + 1);
    return path;
}

} // namespace

QByteArray Parts::HostHeader() const
{
    return ServerPort == 80 ? ServerAddress : ServerAddress + ':' + QByteArray::number(ServerPort);
}

QByteArray Parts::Absolute() const { return (Ftp ? "ftp://" : "http://") + HostHeader() + ServerPath; }

Parts ParseURL(const QString& address, const QByteArray& proxyAddress, int proxyPort)
{
    Parts parts;
    const QByteArray trimmed = address.trimmed().toUtf8();
    QByteArrayView copy = trimmed;
    // Only these two schemes are stripped, case-insensitively; any other leading text is read as
    // part of the authority.
    if (StartsWithIgnoringCase(copy, "http://")) {
        copy = copy.sliced(7);
    } else if (StartsWithIgnoringCase(copy, "ftp://")) {
        copy = copy.sliced(6);
        parts.Ftp = true;
    }

    // The authority ends at the first "/", "?" or "#"; credentials count only inside it.
    qsizetype authorityEnd = copy.size();
    for (const char c : {'/', '?', '#'}) {
        const qsizetype at = copy.indexOf(c);
        if (at >= 0 && at < authorityEnd)
            authorityEnd = at;
    }
    QByteArrayView authority = copy.first(authorityEnd);
    QByteArrayView rest = copy.sliced(authorityEnd);
    if (const qsizetype at = authority.indexOf('@'); at >= 0) {
        const QByteArrayView userInfo = authority.first(at);
        const qsizetype colon = userInfo.indexOf(':');
        parts.User = (colon < 0 ? userInfo : userInfo.first(colon)).toByteArray();
        parts.Pass = colon < 0 ? QByteArray() : userInfo.sliced(colon + 1).toByteArray();
        authority = authority.sliced(at + 1);
    }
    if (const qsizetype colon = authority.indexOf(':'); colon >= 0) {
        parts.ServerAddress = authority.first(colon).toByteArray();
        // A port that is not all digits in 1 to 65535 becomes 0, which fails the check below.
        parts.ServerPort = portNumber(authority.sliced(colon + 1));
    } else {
        parts.ServerAddress = authority.toByteArray();
        parts.ServerPort = 80;
    }

    if (const qsizetype hash = rest.indexOf('#'); hash >= 0)
        rest = rest.first(hash);
    // A target with no leading slash, such as "?q=1", becomes "/?q=1".
    const QByteArray path = rest.startsWith('/') ? rest.toByteArray() : '/' + rest.toByteArray();
    parts.ServerPath = URLEncode(path, true, true);

    // The host goes into the request line and the Host header as it is: a line break, a blank or any other
    // control character there would let the address write a header of its own.
    const bool hostIsClean = std::none_of(parts.ServerAddress.cbegin(), parts.ServerAddress.cend(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte == 0x7f;
    });
    // On failure ok stays false, but the fields filled so far (credentials, host, port, path) stay
    // set.
    if (!hostIsClean || !parts.ServerAddress.contains('.') || parts.ServerPort <= 0 ||
        (parts.Ftp && proxyAddress.isEmpty()))
        return parts;

    parts.OriginalURL = trimmed;
    if (StartsWithIgnoringCase(parts.ServerAddress, "www."))
        parts.CookieDomain = parts.ServerAddress.sliced(3);
    else if (IsIP(parts.ServerAddress))
        parts.CookieDomain = parts.ServerAddress;
    else
        parts.CookieDomain = '.' + parts.ServerAddress;
    parts.CookiePath = cookiePathOf(parts.ServerPath);

    // Through a proxy the request target is the absolute form, since the proxy learns the real
    // server only from it.
    if (!proxyAddress.isEmpty()) {
        parts.ConnectHost = proxyAddress;
        parts.ConnectPort = proxyPort;
        parts.Path = parts.Absolute();
    } else {
        parts.ConnectHost = parts.ServerAddress;
        parts.ConnectPort = parts.ServerPort;
        parts.Path = parts.ServerPath;
    }
    parts.ok = true;
    return parts;
}

QByteArray URLEncode(QByteArrayView text, bool keepEscapes, bool keepReserved)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(text.size() * 3);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // '%' is kept only when two hex digits follow, so with keepEscapes "%41" passes through
        // while "%zz" becomes "%25zz".
        const bool keep =
            isUnreserved(c) ||
            (c == '%' && keepEscapes && i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2])) ||
            (keepReserved && QByteArrayView(";/?:@=&").contains(c));
        if (keep) {
            out += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    }
    return out;
}

QByteArray FormEncode(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // Plus signs are escaped before blanks become '+', so the two stay distinct; "%2B" then
    // survives URLEncode because escapes are kept, and '+' is unreserved there.
    bytes.replace("+", "%2B");
    bytes.replace(' ', '+');
    if (!bytes.contains("\r\n")) {
        QByteArray lines;
        lines.reserve(bytes.size());
        // Example: "a\nb" becomes "a\r\nb" here and "a%0D%0Ab" after URLEncode.
        for (const char c : std::as_const(bytes)) {
            if (c == '\r' || c == '\n')
                lines += "\r\n";
            else
                lines += c;
        }
        bytes = lines;
    }
    return URLEncode(bytes, true, false);
}

QByteArray ResolveReference(const Parts& base, QByteArrayView location)
{
    const QByteArray target = location.trimmed().toByteArray();
    if (target.contains("://"))
        return target;
    const QUrl resolved = QUrl::fromEncoded(base.Absolute()).resolved(QUrl::fromEncoded(target));
    return resolved.toEncoded(QUrl::RemoveFragment);
}

} // namespace HttpUrl
