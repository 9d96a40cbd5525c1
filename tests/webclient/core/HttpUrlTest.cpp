// Taking request addresses apart and percent-encoding.
#include "webclient/core/HttpUrl.h"

#include <gtest/gtest.h>

using namespace HttpUrl;
using namespace Qt::Literals::StringLiterals;

TEST(HttpUrl, ParsesAddresses)
{
    struct Row {
        const char* address;
        bool ok;
        const char* server;
        int port;
        const char* path;
        const char* cookieDomain;
        const char* cookiePath;
    };
    const Row rows[] = {
        {"HTTP://a.b/x", true, "a.b", 80, "/x", ".a.b", "/x"},
        {"  a.b  ", true, "a.b", 80, "/", ".a.b", ""},
        {"a.b:8080/p", true, "a.b", 8080, "/p", ".a.b", "/p"},
        {"a.b:/p", false, "a.b", 0, "/p", "", ""},
        {"a.b:99999", false, "a.b", 0, "/", "", ""},
        {"a.b:80x/p", false, "a.b", 0, "/p", "", ""},
        {"nodot/x", false, "nodot", 80, "/x", "", ""},
        {"https://a.b/x", false, "https", 0, "//a.b/x", "", ""},
        {"ftp://a.b/x", false, "a.b", 80, "/x", "", ""},
        {"u:p@a.b/x", true, "a.b", 80, "/x", ".a.b", "/x"},
        {"user@a.b/x", true, "a.b", 80, "/x", ".a.b", "/x"},
        // Only the authority can hold credentials: this one goes to a.b, never to evil.com.
        {"a.b/q?m=u:p@evil.com", true, "a.b", 80, "/q?m=u:p@evil.com", ".a.b", "/"},
        {"a.b?x=1", true, "a.b", 80, "/?x=1", ".a.b", "/?x=1"},
        {"a.b/p#frag", true, "a.b", 80, "/p", ".a.b", "/p"},
        {"www.a.b/dir/", true, "www.a.b", 80, "/dir/", ".a.b", "/dir"},
        {"a.b/dir/file.html", true, "a.b", 80, "/dir/file.html", ".a.b", "/dir/"},
        {"a.b/dir/get?v=1.2", true, "a.b", 80, "/dir/get?v=1.2", ".a.b", "/dir/"},
        {"10.0.0.1/x", true, "10.0.0.1", 80, "/x", "10.0.0.1", "/x"},
        {"a.b/with blank/%41", true, "a.b", 80, "/with%20blank/%41", ".a.b", "/with%20blank/%41"},
        {"a.b/caf\u00e9~", true, "a.b", 80, "/caf%C3%A9%7E", ".a.b", "/caf%C3%A9%7E"},
        // A host that would write a line of its own into the request is no address.
        {"a.b\r\nX-Evil/x", false, "a.b\r\nX-Evil", 80, "/x", "", ""},
        {"a.b\nc.d/x", false, "a.b\nc.d", 80, "/x", "", ""},
        {"a.b\tc/x", false, "a.b\tc", 80, "/x", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.address);
        const Parts parts = ParseURL(QString::fromUtf8(row.address));
        EXPECT_EQ(parts.ok, row.ok);
        EXPECT_EQ(parts.ServerAddress, QByteArray(row.server));
        EXPECT_EQ(parts.ServerPort, row.port);
        EXPECT_EQ(parts.ServerPath, QByteArray(row.path));
        if (row.ok) {
            EXPECT_EQ(parts.Path, parts.ServerPath);
            EXPECT_EQ(parts.ConnectHost, parts.ServerAddress);
            EXPECT_EQ(parts.ConnectPort, parts.ServerPort);
            EXPECT_EQ(parts.CookieDomain, QByteArray(row.cookieDomain));
            EXPECT_EQ(parts.CookiePath, QByteArray(row.cookiePath));
            EXPECT_EQ(parts.OriginalURL, QByteArray(row.address).trimmed());
        }
    }
    const Parts credentials = ParseURL(u"http://me:secret@a.b/"_s);
    EXPECT_EQ(credentials.User, "me");
    EXPECT_EQ(credentials.Pass, "secret");
    EXPECT_EQ(ParseURL(u"a.b:8080/x"_s).HostHeader(), "a.b:8080");
    EXPECT_EQ(ParseURL(u"a.b:80/x"_s).HostHeader(), "a.b");
}

TEST(HttpUrl, ThroughAProxyTheTargetIsAbsolute)
{
    const Parts plain = ParseURL(u"a.b:81/p q#f"_s, "proxy.example", 3128);
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(plain.Path, "http://a.b:81/p%20q");
    EXPECT_EQ(plain.ConnectHost, "proxy.example");
    EXPECT_EQ(plain.ConnectPort, 3128);
    EXPECT_EQ(plain.ServerAddress, "a.b");
    const Parts ftp = ParseURL(u"ftp://a.b/f"_s, "proxy.example", 3128);
    ASSERT_TRUE(ftp.ok);
    EXPECT_EQ(ftp.Path, "ftp://a.b/f");
}

// Through a proxy too: the host would go into the absolute target of the request line.
TEST(HttpUrl, AHostWithALineBreakIsRefusedThroughAProxy)
{
    EXPECT_FALSE(ParseURL(u"http://a.b\r\nHost: evil.example/p"_s, "proxy.example", 3128).ok);
    EXPECT_FALSE(ParseURL(u"http://a.b\rc.d/p"_s, "proxy.example", 3128).ok);
}

TEST(HttpUrl, EncodesFormsAndPaths)
{
    struct Row {
        const char* text;
        const char* encoded;
    };
    for (const Row& row : {Row{"a b+c", "a+b%2Bc"}, Row{"k=v&x", "k%3Dv%26x"}, Row{"one\rtwo\r", "one%0D%0Atwo%0D%0A"},
                           Row{"lf\nonly", "lf%0D%0Aonly"}, Row{"kept\r\nas\nis", "kept%0D%0Aas%0Ais"},
                           Row{"100%25 ~'", "100%25+%7E%27"}}) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(FormEncode(QString::fromUtf8(row.text)), QByteArray(row.encoded));
    }
    EXPECT_EQ(URLEncode("a;b/%zz%4a", false, false), "a%3Bb%2F%25zz%254a");
    EXPECT_EQ(URLEncode("a;b/%zz%4a", true, true), "a;b/%25zz%4a");
}

TEST(HttpUrl, ResolvesRedirectTargetsAgainstTheRequest)
{
    const Parts base = ParseURL(u"http://a.b:8080/dir/file?q=1"_s);
    struct Row {
        const char* location;
        const char* target;
    };
    for (const Row& row : {Row{"http://c.d/x;y=1", "http://c.d/x;y=1"}, Row{"/top", "http://a.b:8080/top"},
                           Row{"other", "http://a.b:8080/dir/other"}, Row{"../up#f", "http://a.b:8080/up"},
                           Row{"//e.f/g", "http://e.f/g"}, Row{"?p=2", "http://a.b:8080/dir/file?p=2"},
                           Row{"ftp://x.y/", "ftp://x.y/"}}) {
        SCOPED_TRACE(row.location);
        EXPECT_EQ(ResolveReference(base, row.location), QByteArray(row.target));
    }
}
