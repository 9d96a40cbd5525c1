// Cookies: reading "Set-Cookie", their dates, and which requests they go with.
#include "webclient/core/HTTPCookie.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

// ScopedClock pins the program's clock to this instant, so expiry checks don't depend on when the
// tests run.
const QDateTime Now(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);

} // namespace

// Parse is rejected for a cookie that is already expired, for a domain attribute without a leading
// dot, for one as broad as ".b", and for a path outside the request path. The fields are filled
// even when the cookie is rejected. Quotes are removed, attribute names match in any case, and an
// empty or relative path takes the default path.
TEST(HTTPCookie, ParsesAgainstTheRequestThatSetIt)
{
    ScopedClock clock{Now};
    struct Row {
        const char* header;
        const char* host;
        const char* defaultPath;
        bool accepted;
        const char* name;
        const char* value;
        const char* domain;
        const char* path;
        bool secure;
    };
    const Row rows[] = {
        {"id=42", "www.a.b", "/dir", true, "id", "42", ".a.b", "/dir", false},
        {"\"id\"=\"4 2\"; SeCuRe; PATH=sub/", "www.a.b", "/sub", true, "id", "4 2", ".a.b", "/sub", true},
        {"a=1; path=", "x.a.b", "/", true, "a", "1", ".x.a.b", "/", false},
        {"a=1; max-age=0", "x.a.b", "/", false, "a", "1", ".x.a.b", "/", false},
        {"a=1; expires=Wed, 21 Oct 2015 07:28:00 GMT", "x.a.b", "/", false, "a", "1", ".x.a.b", "/", false},
        {"a=1; domain=a.b", "x.a.b", "/", false, "a", "1", "a.b", "/", false},
        {"a=1; domain=.b", "x.a.b", "/", false, "a", "1", ".b", "/", false},
        {"a=1; domain=10.0.0.1", "10.0.0.1", "/", true, "a", "1", "10.0.0.1", "/", false},
        {"a=1; path=/elsewhere", "x.a.b", "/dir", false, "a", "1", ".x.a.b", "/elsewhere", false},
        {"flag", "x.a.b", "/", true, "flag", "", ".x.a.b", "/", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.header);
        const QByteArray host = row.host;
        const QByteArray domain =
            host.startsWith("www.") ? host.sliced(3) : (host.startsWith("10.") ? host : '.' + host);
        HTTPCookie cookie;
        EXPECT_EQ(cookie.Parse(row.header, domain, row.defaultPath, QByteArray(row.defaultPath) + "/page"),
                  row.accepted);
        EXPECT_EQ(cookie.Name, QByteArray(row.name));
        EXPECT_EQ(cookie.Value, QByteArray(row.value));
        EXPECT_EQ(cookie.Domain, QByteArray(row.domain));
        EXPECT_EQ(cookie.Path, QByteArray(row.path));
        EXPECT_EQ(cookie.Secure, row.secure);
    }
}

TEST(HTTPCookie, MaxAgeWinsOverExpiresInEitherOrder)
{
    ScopedClock clock{Now};
    const QDateTime inAnHour = Now.addSecs(3600);
    // Max-age wins in either order. A later max-age that doesn't parse ("soon") leaves the first
    // one in place.
    for (const char* header :
         {"a=1; max-age=3600; expires=Thu, 01 Jan 2037 00:00:00 GMT",
          "a=1; expires=Thu, 01 Jan 2037 00:00:00 GMT; max-age=3600", "a=1; max-age=3600; max-age=soon"}) {
        SCOPED_TRACE(header);
        HTTPCookie cookie;
        EXPECT_TRUE(cookie.Parse(header, ".a.b", "/", "/"));
        ASSERT_TRUE(cookie.Expires);
        EXPECT_EQ(*cookie.Expires, inAnHour);
        EXPECT_FALSE(cookie.Expired());
        clock.advanceSeconds(3600);
        // Exactly at Expires the cookie already counts as expired.
        EXPECT_TRUE(cookie.Expired());
        clock.set(Now);
    }
}

TEST(HTTPCookie, ReadsTheDateFormsServersSend)
{
    const QDateTime expected(QDate(2037, 10, 21), QTime(7, 28), Qt::UTC);
    // The RFC 1123, RFC 850 and asctime forms are read, as well as loose ones. A two-digit 37
    // means 2037, while 70 below means 1970.
    for (const char* text : {"Wed, 21 Oct 2037 07:28:00 GMT", "Wednesday, 21-Oct-37 07:28:00 GMT",
                             "Wed Oct 21 07:28:00 2037", "21 oct 2037 7:28:0", "Wed, 21-Oct-2037 07:28:00 GMT"}) {
        SCOPED_TRACE(text);
        const auto date = HTTPCookie::ParseCookieDate(text);
        ASSERT_TRUE(date);
        EXPECT_EQ(*date, expected);
    }
    EXPECT_EQ(HTTPCookie::ParseCookieDate("Thu, 01-Jan-70 00:00:00 GMT"),
              QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
    // A date without a time, an unknown month, hour 25, February 31 and a year as early as 1500
    // are all rejected.
    for (const char* bad : {"", "tomorrow", "31 Feb 2030 00:00:00", "21 Oct 2037", "21 Foo 2037 07:28:00",
                            "21 Oct 2037 25:00:00", "21 Oct 1500 07:28:00"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(HTTPCookie::ParseCookieDate(bad));
    }
}

TEST(HTTPCookie, MatchesHostsAndPaths)
{
    ScopedClock clock{Now};
    struct Row {
        const char* domain;
        const char* path;
        const char* host;
        const char* requestPath;
        bool matches;
    };
    for (const Row& row : {Row{".a.b", "/dir", "x.a.b", "/DIR/page", true}, Row{".a.b", "/dir", "x.a.b", "/dirt", true},
                           Row{".a.b", "/dir", "x.a.b", "/other", false}, Row{".a.b", "/", "a.c", "/", false},
                           Row{"10.0.0.1", "/", "10.0.0.1", "/", true}, Row{"10.0.0.1", "/", "110.0.0.1", "/", false},
                           Row{".com", "/", "a.com", "/", false}, Row{"a.b", "/", "a.b", "/", false}}) {
        SCOPED_TRACE(std::string(row.domain) + " " + row.host + row.requestPath);
        HTTPCookie cookie;
        cookie.Domain = row.domain;
        cookie.Path = row.path;
        EXPECT_EQ(cookie.Match(row.host, row.requestPath), row.matches);
    }
    HTTPCookie a, b;
    a.Name = "ID", a.Domain = ".A.b", a.Path = "/x", a.Value = "1";
    b.Name = "id", b.Domain = ".a.B", b.Path = "/X", b.Value = "2";
    // Compare ignores the value and matches name, domain and path in any case.
    EXPECT_TRUE(a.Compare(b));
    b.Path = "/y";
    EXPECT_FALSE(a.Compare(b));
    EXPECT_EQ(HTTPCookie::CleanPath(""), "/");
    EXPECT_EQ(HTTPCookie::CleanPath("/"), "/");
    b.Value.clear();
    // Data writes "name=value", keeping '=' when the value is empty.
    EXPECT_EQ(b.Data(), "id=");
}
