/*
 * Maps Qt's network errors to the program's message codes, and decides whether a failed reply
 * still brought a page. It also cleans header values, checks request addresses, and keeps a
 * test-only list of extra trusted certificates. HttpHeaderList's lookups scan its pairs in order,
 * reading each name as Latin-1 and comparing it through Text::equals.
 */
#include "platform/Http.h"
#include "platform/HttpErrors.h"

#include "platform/Text.h"

#include <QHostAddress>
#include <QSslCertificate>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace Http {

int errorCode(QNetworkReply::NetworkError error, bool offline)
{
    using E = QNetworkReply;
    // The first switch only turns connection failures into ErrorNoNetwork when offline. The second
    // maps everything else, so TimeoutError with offline false gives ErrorUnreachable (102).
    switch (error) {
    case E::ConnectionRefusedError:
    case E::RemoteHostClosedError:
    case E::TimeoutError:
    case E::OperationCanceledError: // how an inactivity time-out ends a transfer
    case E::HostNotFoundError:
    case E::UnknownNetworkError:
        if (offline)
            return ErrorNoNetwork;
        break;
    default:
        break;
    }
    switch (error) {
    case E::ConnectionRefusedError:
    case E::RemoteHostClosedError:
    case E::TimeoutError:
    case E::OperationCanceledError:
    case E::ContentReSendError: // closed without a reply, and a POST is never sent twice
    case E::ProxyConnectionRefusedError:
    case E::ProxyConnectionClosedError:
    case E::ProxyTimeoutError:
        return ErrorUnreachable;
    case E::HostNotFoundError:
    case E::ProxyNotFoundError:
        return ErrorHostNotFound;
    case E::TemporaryNetworkFailureError:
    case E::NetworkSessionFailedError:
        return ErrorNoNetwork;
    default:
        // For example, SslHandshakeFailedError (6) becomes 1006.
        return OtherErrorBase + int(error);
    }
}

bool carriesPage(QNetworkReply::NetworkError error, int status)
{
    // Without an HTTP status no page came, whatever the error says.
    if (status <= 0)
        return false;
    const int e = int(error);
    // Qt reports 4xx as content errors (201-299, and 400 as 302) and 5xx as server errors (401-499); the
    // page still came.
    return e == 0 || (e >= 201 && e <= 299) || e == int(QNetworkReply::ProtocolInvalidOperationError) ||
           (e >= 401 && e <= 499);
}

QByteArray cleanHeaderValue(QByteArrayView value)
{
    QByteArray out;
    out.reserve(value.size());
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        // Drops bytes below 0x20 other than TAB, and DEL, so "a\r\nb" becomes "ab". Bytes from
        // 0x80 up are kept, so UTF-8 passes through.
        if ((u < 0x20 && u != '\t') || u == 0x7f)
            continue;
        out.append(c);
    }
    return out;
}

std::optional<QUrl> requestUrl(const QString& address, bool secure)
{
    QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http"_s && scheme != u"https"_s))
        return std::nullopt;
    if (secure || scheme == u"https"_s)
        url.setScheme(u"https"_s);
    else
        url.setScheme(u"http"_s);
    return url;
}

bool isLoopbackAddress(const QString& address)
{
    const QString host = QUrl(address).host();
    if (Text::equals(host, u"localhost"_s))
        return true;
    const QHostAddress ip(host);
    return !ip.isNull() && ip.isLoopback();
}

namespace {
QList<QSslCertificate>& extraCertificates()
{
    // A function-local static, so the list exists on first use and is shared by every caller.
    static QList<QSslCertificate> list;
    return list;
}
} // namespace

QList<QSslCertificate> setExtraTrustedCertificatesForTests(QList<QSslCertificate> certificates)
{
    // std::exchange puts the new list in place and hands back the old one, so a test can restore
    // it afterwards.
    return std::exchange(extraCertificates(), std::move(certificates));
}

const QList<QSslCertificate>& extraTrustedCertificates() { return extraCertificates(); }

} // namespace Http

bool HttpHeaderList::contains(QByteArrayView name) const
{
    const QString wanted = QString::fromLatin1(name);
    for (const auto& [n, v] : m_pairs)
        if (Text::equals(QString::fromLatin1(n), wanted))
            return true;
    return false;
}

QByteArray HttpHeaderList::value(QByteArrayView name) const
{
    const QString wanted = QString::fromLatin1(name);
    for (const auto& [n, v] : m_pairs)
        if (Text::equals(QString::fromLatin1(n), wanted))
            return v;
    return {};
}

void HttpHeaderList::set(const QByteArray& name, const QByteArray& value)
{
    const QString wanted = QString::fromLatin1(name);
    for (auto& [n, v] : m_pairs) {
        if (Text::equals(QString::fromLatin1(n), wanted)) {
            v = value;
            return;
        }
    }
    // Only the first matching header was changed above, and later duplicates keep their values; a
    // name not found is added at the end.
    m_pairs.append({name, value});
}

QString HttpHeaderList::text() const
{
    QString out;
    for (const auto& [n, v] : m_pairs)
        out += QString::fromLatin1(n) + u": "_s + QString::fromUtf8(v) + u"\r\n"_s;
    return out;
}
