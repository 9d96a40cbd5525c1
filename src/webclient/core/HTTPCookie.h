#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>

#include <optional>

// One cookie from a "Set-Cookie" header and the rules that say whether it goes with a request. The client
// keeps no store and sends none back. "Now" is Clock::now(), so tests can fix it.
class HTTPCookie {
public:
    QByteArray Name;
    std::optional<QDateTime> Expires; // none: a session cookie
    QByteArray Domain;
    QByteArray Path;
    QByteArray Value;
    bool Secure = false;

    // "name=value".
    QByteArray Data() const;
    // Whether the cookie goes with a request to that host and path.
    bool Match(QByteArrayView host, QByteArrayView requestPath) const;
    // Reads a whole "Set-Cookie" value; true when the cookie would go back to the request that set it.
    bool Parse(QByteArrayView header, QByteArrayView defaultDomain, QByteArrayView defaultPath,
               QByteArrayView requestPath);
    // An "expires" date (any of the forms servers send, read in UTC), or a "max-age" in seconds. Text that
    // is neither leaves the expiry as it was.
    void SetDate(QByteArrayView text, bool isMaxAge);
    bool Expired() const;
    // Trimmed, without a trailing "/" (unless it is "/" alone), with a leading "/"; "" gives "/".
    static QByteArray CleanPath(QByteArrayView path);
    // Same name, domain and path, ignoring letter case.
    bool Compare(const HTTPCookie& other) const;

    // The cookie date of RFC 6265 (section 5.1.1), in UTC; none when the text holds no valid date.
    static std::optional<QDateTime> ParseCookieDate(QByteArrayView text);

private:
    bool m_maxAgeSeen = false; // a max-age wins over any expires date, whatever their order
};
