/*
 * Tests how an image request is built: how size rows are turned into what is sent, how addresses
 * are upgraded to https, which headers go out and in what order, where the request is sent and
 * whether the API key goes with it, and the JSON body. The fixture fills the globals that become
 * header values and pins the service endpoints to fixed hosts, so each expected address can be
 * written out in full. The body test runs the request body through Python's json module. This
 * checks that the body is valid JSON, and not merely that it has the right look.
 */
#include "OrvaneTest.h"
#include "Python.h"

#include "imagegen/core/ImageRequest.h"
#include "platform/ServiceEndpoints.h"
#include "state/Globals.h"
#include "state/Version.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class ImageRequestTest : public OrvaneTest {
protected:
    void SetUp() override
    {
        OrvaneTest::SetUp();
        using namespace Globals;
        ProxyImageGeneration = u"http://proxy.example"_s + QLatin1StringView(ServicePaths::ImageProxy);
        CurrentTheme = u"Dark"_s;
        EnableSpeakResponse = u"False"_s;
        CurrentHiddenUserEmail = u"me@example.com"_s;
        UsageLevelPublic = u"Low"_s;
        // With OverridePOST "False" and no proxy server set, the plain header list has no
        // Standard-POST line and shows the real theme, speech and email values.
        OverridePOST = u"False"_s;
    }

    // "Name: value" lines of the request's headers, in order.
    static QStringList headerLines(const imagegen::ImageRequest& request)
    {
        QStringList lines;
        // Header names are read as Latin-1 and values as UTF-8, in the order the request yields
        // them, so the tests also check the order.
        for (const auto& [name, value] : request.headers)
            lines.append(QString::fromLatin1(name) + u": "_s + QString::fromUtf8(value));
        return lines;
    }

    // The override lives as long as the fixture, so every test in the file sees the same two
    // hosts.
    ServiceEndpoints::ScopedOverride endpoints{
        ServiceEndpoints::forHosts(u"http://proxy.example"_s, u"http://www.example"_s)};
};

} // namespace

// The size rows as sent: the keyed row becomes plain 1024x1024 once the key has more than 5 characters.
TEST_F(ImageRequestTest, Sizes)
{
    const QString keyed = u"1024x1024 (API key required)"_s;
    EXPECT_EQ(imagegen::imageSize(u"512x512"_s, u"sk-123456"_s), u"512x512"_s);
    // "sk-123" has 6 characters, one more than 5, so the keyed row becomes plain 1024x1024.
    EXPECT_EQ(imagegen::imageSize(keyed, u"sk-123"_s), u"1024x1024"_s);
    // The upper-cased row is matched too, so the row comparison ignores case.
    EXPECT_EQ(imagegen::imageSize(keyed.toUpper(), u"sk-123"_s), u"1024x1024"_s);
    // "sk-12" has exactly 5 characters, which is not more than 5, so the row is sent as it stands.
    EXPECT_EQ(imagegen::imageSize(keyed, u"sk-12"_s), keyed);
    EXPECT_EQ(imagegen::imageSize(keyed, QString()), keyed);
    EXPECT_EQ(imagegen::sizeRows().first(), u"32x32"_s);
    EXPECT_EQ(imagegen::sizeRows().last(), keyed);
}

// Only a leading "http://" becomes "https://".
TEST_F(ImageRequestTest, SecureAddress)
{
    EXPECT_EQ(imagegen::secureAddress(u"http://a.example:8080/img"_s), u"https://a.example:8080/img"_s);
    EXPECT_EQ(imagegen::secureAddress(u"HTTP://a.example/img"_s), u"https://a.example/img"_s);
    // Only the scheme at the start is looked at: the http inside the query string is left alone.
    EXPECT_EQ(imagegen::secureAddress(u"https://a.example/img?next=http://b.example"_s),
              u"https://a.example/img?next=http://b.example"_s);
    EXPECT_EQ(imagegen::secureAddress(u"ftp://a.example/http://x"_s), u"ftp://a.example/http://x"_s);
}

// The headers in order, with the personal ones hidden behind a custom proxy.
TEST_F(ImageRequestTest, Headers)
{
    Globals::APIKey = u"sk-secret"_s;
    const auto plain = imagegen::imageRequest(u"a \"red\" fox"_s, u"64x64"_s, true, false);
    EXPECT_EQ(headerLines(plain),
              (QStringList{u"App-Version: "_s + Version::Text, u"App-Client: UB"_s, u"API-Key: sk-secret"_s,
                           u"Theme: Dark"_s, u"Speech-Enabled: False"_s, u"Email: me@example.com"_s,
                           u"Usage-Level: Low"_s, u"Prompt: a \"red\" fox"_s, u"Size: 64x64"_s, u"Number: 1"_s}));

    // Setting both of these gives the other header list: Standard-POST comes in after the key,
    // Theme, Speech-Enabled and Email read "Hidden", and Usage-Level is gone.
    Globals::OverridePOST = u"true"_s;
    Globals::CurrentProxyServer = u"x"_s;
    const auto custom = imagegen::imageRequest(u"fox"_s, u"64x64"_s, true, false);
    EXPECT_EQ(headerLines(custom),
              (QStringList{u"App-Version: "_s + Version::Text, u"App-Client: UB"_s, u"API-Key: sk-secret"_s,
                           u"Standard-POST: true"_s, u"Theme: Hidden"_s, u"Speech-Enabled: Hidden"_s,
                           u"Email: Hidden"_s, u"Prompt: fox"_s, u"Size: 64x64"_s, u"Number: 1"_s}));
}

// Where the request goes, and whether the key goes with it: never in clear text to another machine.
TEST_F(ImageRequestTest, AddressAndKey)
{
    struct Case {
        const char* name;
        QString endpoint;
        bool testRequest;
        bool tls;
        QString address;
        bool sendsKey;
    };
    const Case cases[] = {
        {"maker's proxy over TLS",
         {},
         false,
         true,
         u"https://proxy.example"_s + QLatin1StringView(ServicePaths::ImageProxy),
         true},
        {"maker's proxy in clear",
         {},
         false,
         false,
         u"http://proxy.example"_s + QLatin1StringView(ServicePaths::ImageProxy),
         false},
        {"endpoint test",
         {},
         true,
         false,
         u"http://proxy.example"_s + QLatin1StringView(ServicePaths::ImageTest),
         false},
        {"user's own image while a test runs",
         {},
         false,
         false,
         u"http://proxy.example"_s + QLatin1StringView(ServicePaths::ImageProxy),
         false},
        {"own endpoint over TLS", u"http://img.example:8443/v1/images"_s, true, true,
         u"https://img.example:8443/v1/images"_s, true},
        {"own https endpoint", u"https://img.example/v1/images"_s, false, false, u"https://img.example/v1/images"_s,
         true},
        {"own http endpoint elsewhere", u"http://img.example/v1/images"_s, false, false,
         u"http://img.example/v1/images"_s, false},
        {"own http endpoint on this machine", u"http://127.0.0.1:9000/images"_s, true, false,
         u"http://127.0.0.1:9000/images"_s, true},
    };
    Globals::APIKey = u"sk-secret"_s;
    // Only the request's own mark counts, not whether a test is running.
    Globals::TestingInProgress = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Globals::UserDalleEndpoint = c.endpoint;
        // When no key may go, API-Key stays as the third header with an empty value rather than
        // being dropped. Loopback over plain http still gets the key, while plain http to any
        // other host does not.
        const auto request = imagegen::imageRequest(u"fox"_s, u"32x32"_s, c.tls, c.testRequest);
        EXPECT_EQ(request.address, c.address);
        ASSERT_GE(request.headers.size(), 3);
        EXPECT_EQ(request.headers.pairs()[2].first, "API-Key");
        EXPECT_EQ(request.headers.pairs()[2].second, c.sendsKey ? QByteArray("sk-secret") : QByteArray());
    }
}

// The body is one line of valid JSON with the whole prompt; during the endpoint test it asks for the test
// picture while the header still carries what was typed.
TEST_F(ImageRequestTest, Body)
{
    // The prompt holds a quote, a backslash, a tab, CR LF, the control character U+0001, and two
    // non-ASCII characters, so every kind of escaping is exercised.
    const QString prompt = u"quote \" back \\ tab \t line\r\nend \u0001 \u00e9\u732b"_s;
    const auto request = imagegen::imageRequest(prompt, u"256x256"_s, true, false);
    EXPECT_FALSE(request.body.contains('\n'));
    const QString check = u"import json,sys\nd=json.loads(sys.stdin.buffer.read().decode('utf-8'))\n"
                          "print(json.dumps([sorted(d), d['prompt'], d['n'], d['size']]))"_s;
    // The expected text comes from Python itself, with each CR in the prompt replaced by LF. So
    // "\r\n" must decode as "\n\n".
    const QString expected = runPythonText(u"import json,sys\nprint(json.dumps([['n','prompt','size'],"
                                           "sys.argv[1].replace('\\r','\\n'),1,'256x256']))"_s,
                                           {prompt});
    // The check script decodes the body from stdin as UTF-8. Both scripts print through
    // json.dumps, so the two outputs can be compared as plain text.
    EXPECT_EQ(QString::fromUtf8(runPython(check, {}, request.body)).trimmed(), expected);
    // The fixed ": " and ", " spacing and the key order prompt, n, size are part of the expected
    // bytes.
    EXPECT_TRUE(request.body.startsWith("{\"prompt\": \""));
    EXPECT_TRUE(request.body.endsWith("\", \"n\": 1, \"size\": \"256x256\"}"));

    Globals::TestingInProgress = true;
    const auto test = imagegen::imageRequest(u"my words"_s, u"32x32"_s, false, true);
    // With the request marked as a test, the body always asks for the fixed cat prompt, whatever
    // was typed.
    EXPECT_EQ(test.body, QByteArray(R"({"prompt": "A cute cat", "n": 1, "size": "32x32"})"));
    EXPECT_EQ(test.headers.value("Prompt"), QByteArray("my words"));
    // A user's Generate while the test runs sends what was typed.
    const auto own = imagegen::imageRequest(u"zebra stripes"_s, u"32x32"_s, false, false);
    EXPECT_EQ(own.body, QByteArray(R"({"prompt": "zebra stripes", "n": 1, "size": "32x32"})"));
}
