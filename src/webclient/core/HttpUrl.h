#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Request addresses of the plain-HTTP client: taking an address apart, and percent-encoding.
namespace HttpUrl {

// An address taken apart. Only plain "http://" (or no scheme) is fetched; IPv6 literals are not supported.
struct Parts {
    bool ok = false;       // false: "Bad URL!" (no dot in the host, or no usable port)
    QByteArray User, Pass; // credentials written before the host; never sent
    QByteArray ServerAddress;
    int ServerPort = 0;     // 80 unless the address names another
    QByteArray ServerPath;  // "/" and the rest up to any fragment, percent-encoded
    QByteArray OriginalURL; // the address, trimmed
    QByteArray CookieDomain, CookiePath;
    QByteArray Path;        // the request target: ServerPath, or the absolute address through a proxy
    QByteArray ConnectHost; // where the socket goes: the server, or the proxy
    int ConnectPort = 0;
    bool Ftp = false; // the address named ftp://, which only a proxy can fetch

    // "host" or "host:port" when the port is not 80: the Host header's value.
    QByteArray HostHeader() const;
    // The absolute form "http://host[:port]/path".
    QByteArray Absolute() const;
};

// Takes an address apart. The user part counts only inside the authority, which ends at "/", "?" or "#";
// the port must be 1 to 65535, digits only; a fragment is never kept. `proxyAddress` non-empty sends the
// socket to the proxy and makes the target absolute.
Parts ParseURL(const QString& address, const QByteArray& proxyAddress = {}, int proxyPort = 0);

// Percent-encodes every byte outside a-z, 0-9 and $-_.+!*(), (any case). With keepEscapes an existing
// "%XX" stays; with keepReserved ";/?:@=&" stay. Text is taken as its UTF-8 bytes.
QByteArray URLEncode(QByteArrayView text, bool keepEscapes, bool keepReserved);
// Form encoding: "+" as %2B, blanks as "+", lone CR or LF as CR LF (unless the text already has a CR LF),
// then URLEncode keeping escapes and escaping the reserved characters.
QByteArray FormEncode(const QString& text);

// A redirect target resolved against the request's own address (relative targets and "//host" forms);
// the target unchanged when it names a scheme of its own.
QByteArray ResolveReference(const Parts& base, QByteArrayView location);

} // namespace HttpUrl
