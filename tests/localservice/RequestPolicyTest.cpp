#include "OrvaneTest.h"

#include "localservice/RequestPolicy.h"

using namespace Qt::Literals::StringLiterals;

// Nothing a client sends can reach the terminal as a control sequence or a line break of its own.
TEST(RequestPolicyTest, LogLinesAreEscaped)
{
    struct Case {
        QByteArray raw;
        QString logged;
    };
    const Case cases[] = {
        {"GET /date/", u"GET /date/"_s},
        {"GET /\x1b[2J\x1b[31mred", u"GET /\\x1b[2J\\x1b[31mred"_s},
        {"GET /a\r\nGET /forged", u"GET /a\\x0d\\x0aGET /forged"_s},
        {"GET /back\\slash \x7f\x9b", u"GET /back\\\\slash \\x7f\\x9b"_s},
        {"GET /caf\xe9", u"GET /caf\u00e9"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(localservice::escapedForLog(c.raw), c.logged);
    EXPECT_EQ(localservice::escapedForLog(u"a\u202eb\u2028c \U0001F600"_s), u"a\\u202eb\\u2028c \U0001F600"_s);
}

// The upstream address is printed without its user part or query, and a plain-HTTP upstream on another
// machine is warned about.
TEST(RequestPolicyTest, UpstreamAddressAtStart)
{
    struct Case {
        QString url;
        QString printed;
        bool warned;
    };
    const Case cases[] = {
        {u"https://user:pw@chat.example.com/v1/chat/completions?key=sk-123#x"_s,
         u"https://chat.example.com/v1/chat/completions"_s, false},
        {u"http://chat.example.com/v1/chat/completions"_s, u"http://chat.example.com/v1/chat/completions"_s, true},
        {u"HTTP://10.0.0.5:8080/v1?token=abc"_s, u"http://10.0.0.5:8080/v1"_s, true},
        {u"http://127.0.0.1:11434/v1/chat/completions"_s, u"http://127.0.0.1:11434/v1/chat/completions"_s, false},
        {u"http://localhost:8080/v1"_s, u"http://localhost:8080/v1"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        EXPECT_EQ(localservice::printableAddress(c.url), c.printed);
        const QString warning = localservice::plainUpstreamWarning(c.url);
        EXPECT_EQ(!warning.isEmpty(), c.warned);
        EXPECT_FALSE(warning.contains(u"token"_s) || warning.contains(u"pw"_s));
    }
}
