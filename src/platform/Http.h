#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrl>

#include <initializer_list>
#include <optional>
#include <utility>

class QSslCertificate;

// What every HTTP request of the program shares: the socket error codes its messages know, header
// hygiene, and which addresses count as this machine.
namespace Http {

// The socket error codes the program's messages are written for.
inline constexpr int ErrorUnreachable = 102;  // refused, closed before a reply, timed out
inline constexpr int ErrorHostNotFound = 103; // the name does not resolve, or the address is unusable
inline constexpr int ErrorNoNetwork = -3162;  // this machine is offline
// Every other failure is this plus Qt's error number, so it never collides with the codes above.
inline constexpr int OtherErrorBase = 1000;
// The reply passed the size its request allows: its body, or its status line and headers.
inline constexpr int ErrorReplyTooLarge = 2001;
inline constexpr int ErrorHeadersTooLarge = 2002;

// The table from Qt's network errors to these codes is in HttpErrors.h (it needs Qt's network headers,
// which only the platform layer includes).

// Every header value goes through here: CR, LF and the other control characters except TAB are removed,
// so no value can end its header line or start another.
QByteArray cleanHeaderValue(QByteArrayView value);

// The address a request really goes to: only http and https with a host are accepted (nothing else may
// reach a file or another protocol); `secure` turns http into https, keeping the port. An https address is
// never turned into http.
std::optional<QUrl> requestUrl(const QString& address, bool secure);

// Whether the address names this machine (localhost, 127.0.0.0/8, ::1).
bool isLoopbackAddress(const QString& address);

// Test-only: certificate authorities trusted on top of the system's. Returns the previous list.
QList<QSslCertificate> setExtraTrustedCertificatesForTests(QList<QSslCertificate> certificates);
const QList<QSslCertificate>& extraTrustedCertificates();

} // namespace Http

// Header names and values in order, as bytes; names compare without regard to case. Every header list of
// the program is one of these, but for the plain-HTTP client's HTTPHeaders, whose own operations (Add,
// Parse, Combine, Data) its framing and reading of replies are written in.
class HttpHeaderList {
public:
    using Pair = std::pair<QByteArray, QByteArray>;

    HttpHeaderList() = default;
    explicit HttpHeaderList(QList<Pair> pairs) : m_pairs(std::move(pairs)) {}
    HttpHeaderList(std::initializer_list<Pair> pairs) : m_pairs(pairs) {}

    void append(const QByteArray& name, const QByteArray& value) { m_pairs.append({name, value}); }
    void append(const HttpHeaderList& other) { m_pairs.append(other.m_pairs); }
    void prepend(const QByteArray& name, const QByteArray& value) { m_pairs.prepend({name, value}); }
    // Replaces the value of the first header of that name, or appends the header when there is none.
    void set(const QByteArray& name, const QByteArray& value);
    void clear() { m_pairs.clear(); }

    const QList<Pair>& pairs() const { return m_pairs; }
    QList<Pair>::const_iterator begin() const { return m_pairs.begin(); }
    QList<Pair>::const_iterator end() const { return m_pairs.end(); }
    qsizetype size() const { return m_pairs.size(); }
    bool isEmpty() const { return m_pairs.isEmpty(); }
    bool contains(QByteArrayView name) const;
    // The first header of that name, or empty.
    QByteArray value(QByteArrayView name) const;
    // "Name: value" lines, each ended by CR LF.
    QString text() const;

    friend bool operator==(const HttpHeaderList& a, const HttpHeaderList& b) { return a.m_pairs == b.m_pairs; }

private:
    QList<Pair> m_pairs;
};
Q_DECLARE_METATYPE(HttpHeaderList)
