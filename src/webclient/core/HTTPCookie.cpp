/*
 * Turns a Set-Cookie header value into a cookie's name, value, domain, path, expiry and secure
 * flag, and decides whether a cookie applies to a host and request path. Parse resets the cookie,
 * splits the text on ";", fills a missing domain and path from the request, and returns Match's
 * verdict for the sending host. Expiry comes through SetDate, where a max-age attribute outranks
 * any expires attribute through m_maxAgeSeen. Dates are read by ParseCookieDate, which accepts the
 * time, day, month and year tokens in any order.
 */
#include "webclient/core/HTTPCookie.h"

#include "platform/Clock.h"
#include "webclient/core/HTTPModule.h"

#include <QList>

using namespace HTTPModule;

QByteArray HTTPCookie::Data() const { return Name + '=' + Value; }

// A cookie without Expires never counts as expired here.
bool HTTPCookie::Expired() const { return Expires && Clock::now() >= *Expires; }

// Examples: " /a/b/ " gives "/a/b", "a" gives "/a", an empty path gives "/", and "/" stays "/".
QByteArray HTTPCookie::CleanPath(QByteArrayView path)
{
    QByteArray clean = path.trimmed().toByteArray();
    if (clean.size() > 1 && clean.endsWith('/'))
        clean.chop(1);
    if (!clean.startsWith('/'))
        clean.prepend('/');
    return clean;
}

bool HTTPCookie::Compare(const HTTPCookie& other) const
{
    return EqualsIgnoringCase(Name, other.Name) && EqualsIgnoringCase(Domain, other.Domain) &&
           EqualsIgnoringCase(Path, other.Path);
}

bool HTTPCookie::Match(QByteArrayView host, QByteArrayView requestPath) const
{
    if (Expired())
        return false;
    // Both sides are cleaned the same way, so a request for "/a/" matches Path "/a"; this is a
    // case-insensitive prefix test.
    if (!StartsWithIgnoringCase(CleanPath(requestPath), Path))
        return false;
    const bool ip = IsIP(Domain);
    if (!Domain.startsWith('.') && !ip)
        return false;
    if (Domain.count('.') + 1 <= 2)
        return false;
    // A numeric address stands for itself only: 10.0.0.1 must not match 110.0.0.1.
    if (ip)
        return EqualsIgnoringCase(host, Domain);
    return host.size() >= Domain.size() && EqualsIgnoringCase(host.last(Domain.size()), Domain);
}

bool HTTPCookie::Parse(QByteArrayView header, QByteArrayView defaultDomain, QByteArrayView defaultPath,
                       QByteArrayView requestPath)
{
    *this = HTTPCookie();
    QByteArray text = header.trimmed().toByteArray();
    // Quotes are dropped everywhere, inside values too, not only around them.
    text.replace("\"", "");
    const QList<QByteArray> fields = text.split(';');
    // A field's name is the text before its first "=" (the whole field without one), its value the rest.
    const auto split = [](QByteArrayView field) {
        while (!field.isEmpty() && (field.front() == ' ' || field.front() == '\t'))
            field = field.sliced(1);
        const qsizetype eq = field.indexOf('=');
        return std::pair{(eq < 0 ? field : field.first(eq)).toByteArray(),
                         eq < 0 ? QByteArray() : field.sliced(eq + 1).toByteArray()};
    };
    // A header with no ";" still splits into one field, so front() always exists and holds the
    // name and value.
    const auto [name, value] = split(fields.front());
    Name = name;
    Value = value;
    // A later attribute of the same name overwrites an earlier one; unknown attributes are
    // skipped.
    for (qsizetype i = 1; i < fields.size(); ++i) {
        const auto [attribute, attributeValue] = split(fields[i]);
        if (EqualsIgnoringCase(attribute, "expires"))
            SetDate(attributeValue, false);
        else if (EqualsIgnoringCase(attribute, "path"))
            Path = CleanPath(attributeValue);
        else if (EqualsIgnoringCase(attribute, "domain"))
            Domain = attributeValue;
        else if (EqualsIgnoringCase(attribute, "max-age"))
            SetDate(attributeValue, true);
        else if (EqualsIgnoringCase(attribute, "secure"))
            Secure = true;
    }
    if (Domain.isEmpty())
        Domain = defaultDomain.toByteArray();
    if (Path.isEmpty())
        Path = CleanPath(defaultPath);
    // The result tells whether the cookie is valid for the host that sent it, using the defaults
    // filled in above.
    return Match(defaultDomain, requestPath);
}

void HTTPCookie::SetDate(QByteArrayView text, bool isMaxAge)
{
    if (isMaxAge) {
        // A max-age that is not a number is ignored; zero or less expires the cookie at once.
        const QByteArrayView digits = text.trimmed();
        const bool negative = digits.startsWith('-');
        const QByteArrayView number = negative ? digits.sliced(1) : digits;
        if (number.isEmpty())
            return;
        for (const char c : number) {
            if (c < '0' || c > '9')
                return;
        }
        // A negative max-age becomes 0, so the cookie expires at once.
        const qint64 seconds = negative ? 0 : LeadingNumber(number);
        constexpr qint64 tenThousandYears = 10000LL * 366 * 24 * 3600;
        // The cap keeps addSecs within QDateTime's range for huge max-age values.
        Expires = Clock::now().toUTC().addSecs(std::min(seconds, tenThousandYears));
        m_maxAgeSeen = true;
        return;
    }
    // Expires is ignored once max-age was seen; if expires came first, a later max-age overwrites
    // it.
    if (m_maxAgeSeen)
        return;
    if (const auto date = ParseCookieDate(text))
        Expires = *date;
}

std::optional<QDateTime> HTTPCookie::ParseCookieDate(QByteArrayView text)
{
    // Letters, digits and ":" are not delimiters, so "10:18:14" stays one token.
    const auto isDelimiter = [](unsigned char c) {
        return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
               (c >= 0x7B && c <= 0x7E);
    };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // Reads 1*max digits at the token's start; returns the count read (0: none, or too many).
    const auto digitsAt = [&](QByteArrayView token, qsizetype min, qsizetype max, int& value) {
        qsizetype n = 0;
        value = 0;
        while (n < token.size() && isDigit(token[n])) {
            value = value * 10 + (token[n] - '0');
            if (++n > max)
                return qsizetype(0);
        }
        return n >= min ? n : qsizetype(0);
    };
    static constexpr const char* months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                             "jul", "aug", "sep", "oct", "nov", "dec"};
    std::optional<int> hour, minute, second, day, month, year;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && isDelimiter(static_cast<unsigned char>(text[i])))
            ++i;
        const qsizetype start = i;
        while (i < text.size() && !isDelimiter(static_cast<unsigned char>(text[i])))
            ++i;
        const QByteArrayView token = text.sliced(start, i - start);
        if (token.isEmpty())
            continue;
        int a = 0, b = 0, c = 0;
        // Each token is tried as time, then day, month, year, and a field once set is never
        // replaced. For "Wed, 09 Jun 2021 10:18:14 GMT": "Wed" fits nothing, "09" is the day,
        // "Jun" month 6, "2021" has too many digits for a day and becomes the year, "10:18:14" the
        // time.
        if (!hour) {
            // hms-time: 1*2DIGIT ":" 1*2DIGIT ":" 1*2DIGIT, then anything that is not a digit
            const qsizetype na = digitsAt(token, 1, 2, a);
            if (na && na < token.size() && token[na] == ':') {
                const QByteArrayView t2 = token.sliced(na + 1);
                const qsizetype nb = digitsAt(t2, 1, 2, b);
                if (nb && nb < t2.size() && t2[nb] == ':') {
                    const QByteArrayView t3 = t2.sliced(nb + 1);
                    const qsizetype nc = digitsAt(t3, 1, 2, c);
                    if (nc && (nc == t3.size() || !isDigit(t3[nc]))) {
                        hour = a, minute = b, second = c;
                        continue;
                    }
                }
            }
        }
        if (!day) {
            const qsizetype n = digitsAt(token, 1, 2, a);
            if (n && (n == token.size() || !isDigit(token[n]))) {
                day = a;
                continue;
            }
        }
        // Only the first three letters are compared, so "June" also gives month 6.
        if (!month && token.size() >= 3) {
            for (int m = 0; m < 12; ++m) {
                if (EqualsIgnoringCase(token.first(3), months[m])) {
                    month = m + 1;
                    break;
                }
            }
            if (month)
                continue;
        }
        if (!year) {
            const qsizetype n = digitsAt(token, 2, 4, a);
            if (n && (n == token.size() || !isDigit(token[n])))
                year = a;
        }
    }
    if (!hour || !day || !month || !year)
        return std::nullopt;
    int y = *year;
    // Two-digit years: 70 to 99 mean 19xx, 0 to 69 mean 20xx, so "21" gives 2021; a three-digit
    // year stays below 1601 and is rejected.
    if (y >= 70 && y <= 99)
        y += 1900;
    else if (y >= 0 && y <= 69)
        y += 2000;
    if (*day < 1 || *day > 31 || y < 1601 || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    const QDate date(y, *month, *day);
    // QDate rejects days beyond the month's length, such as 30 February, which the day range check
    // above lets through.
    if (!date.isValid())
        return std::nullopt;
    return QDateTime(date, QTime(*hour, *minute, *second), Qt::UTC);
}
