// Addresses, form text and cookies from random bytes: parsing never faults, a usable address always has a
// port in range and a dotted host, encoding leaves only safe bytes, and cookie dates are real dates.
#include "platform/Clock.h"
#include "webclient/core/HTTPCookie.h"
#include "webclient/core/HttpUrl.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ScopedClock clock{QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC)};
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    const HttpUrl::Parts parts = HttpUrl::ParseURL(text, (size & 1) ? QByteArray("proxy.example") : QByteArray(), 3128);
    if (parts.ok && (parts.ServerPort < 1 || parts.ServerPort > 65535 || !parts.ServerAddress.contains('.') ||
                     parts.ServerAddress.contains('/') || parts.ServerPath.contains('#')))
        __builtin_trap();
    if (parts.ok)
        (void)HttpUrl::ResolveReference(parts, bytes);
    for (const char c : HttpUrl::FormEncode(text)) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f || c == '&' || c == '=')
            __builtin_trap();
    }

    HTTPCookie cookie;
    (void)cookie.Parse(bytes, ".a.example", "/dir", "/dir/page");
    if (cookie.Expires && !cookie.Expires->isValid())
        __builtin_trap();
    (void)cookie.Match("www.a.example", "/dir");
    return 0;
}
