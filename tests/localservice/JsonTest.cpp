#include "OrvaneTest.h"
#include "Python.h"

#include "localservice/Json.h"

#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using localservice::json::Value;
using TextEncoding::Encoding;

// Strings decode every escape, surrogate pairs included; a lone surrogate becomes U+FFFD.
TEST(JsonTest, ReadsStringsWithEveryEscape)
{
    struct Case {
        const char* name;
        QByteArray json;
        QString text;
    };
    const Case cases[] = {
        {"plain", R"("abc")", u"abc"_s},
        {"escapes", R"("q\" b\\ s\/ \b\f\n\r\t")", u"q\" b\\ s/ \b\f\n\r\t"_s},
        {"unicode", R"("caf\u00e9 \u65e5")", u"caf\u00e9 \u65e5"_s},
        {"surrogate pair", R"("\ud83d\ude00")", u"\U0001F600"_s},
        {"lone high surrogate", R"("a\ud83db")", u"a\ufffdb"_s},
        {"lone low surrogate", R"("\ude00")", u"\ufffd"_s},
        {"raw UTF-8", "\"caf\xc3\xa9\"", u"caf\u00e9"_s},
        {"raw control character",
         "\"a\x01"
         "b\"",
         u"a\u0001b"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const auto v = localservice::json::parse(c.json, &error);
        ASSERT_TRUE(v) << error.toStdString();
        EXPECT_EQ(v->string, c.text);
    }
}

// A message text in Shift JIS is read in that encoding, even where a character holds the byte of a
// backslash; the system prompt and everything else stay UTF-8.
TEST(JsonTest, ReadsMessageTextsInTheScriptEncoding)
{
    const QString japanese = u"\u30bd\u8868\u80fd \"\u5f15\u7528\"\n"_s; // three characters end in 0x5C
    const QByteArray sjis = TextEncoding::encode(japanese, Encoding::ShiftJis);
    ASSERT_TRUE(sjis.contains('\\'));
    QByteArray escaped; // the program's own escaping, applied before encoding
    for (const QChar ch : japanese) {
        const QByteArray b = TextEncoding::encode(QString(ch), Encoding::ShiftJis);
        escaped += ch == u'"' ? "\\\"" : ch == u'\n' ? "\\n" : b;
    }
    const QByteArray body =
        "{\"model\":\"gpt-5.6-luna\",\"messages\":[{\"role\":\"system\",\"content\":\"\xe6\x97\xa5\"},"
        "{\"role\":\"user\",\"content\":\"" +
        escaped + "\"}],\"temperature\":0.2}";
    QString error;
    const auto v = localservice::json::parse(body, &error, Encoding::ShiftJis);
    ASSERT_TRUE(v) << error.toStdString();
    const Value& messages = *v->member(u"messages");
    EXPECT_EQ(messages.array[0].member(u"content")->string, u"\u65e5"_s);
    EXPECT_EQ(messages.array[1].member(u"content")->string, japanese);
    EXPECT_EQ(v->member(u"temperature")->number, "0.2");
}

// Broken documents are refused with a reason; deep nesting does not exhaust the stack, nor do endless
// members take the time.
TEST(JsonTest, RefusesBrokenDocuments)
{
    const QByteArray cases[] = {
        "",
        "{",
        "{\"a\":}",
        "{\"a\":1,}",
        "[1 2]",
        "\"open",
        "\"\\x\"",
        "\"\\u12\"",
        "01",
        "1.",
        "-",
        "tru",
        "{\"a\":1} x",
        QByteArray(100000, '['),
        "{" + QByteArray("\"m\":0,").repeated(10000) + "\"m\":0}",  // one member more than an object may hold
        "{" + QByteArray("\"m\":0,").repeated(200000) + "\"m\":0}", // refused at the limit, not read to its end
    };
    for (const auto& json : cases) {
        SCOPED_TRACE(json.left(20).toStdString());
        QString error;
        EXPECT_FALSE(localservice::json::parse(json, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

// What we write, Python's strict reader reads back as the same text.
TEST(JsonTest, QuotedTextReadsBackInPython)
{
    const QString text = u"quote \" backslash \\ slash / tab \t lf \n cr \r nul \u0000 bell \u0007 "
                         u"del \u007f caf\u00e9 \u65e5\u672c \U0001F600 \u2028"_s;
    QTemporaryDir dir;
    QFile file(dir.filePath(u"q.json"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(localservice::json::quote(text));
    file.close();
    const QString expected = QString::fromLatin1(text.toUtf8().toHex());
    EXPECT_EQ(runPythonText(u"import json,sys\n"
                            u"s=json.loads(open(sys.argv[1],'rb').read().decode('utf-8'))\n"
                            u"print(s.encode('utf-8').hex())"_s,
                            {file.fileName()}),
              expected);
}

// Numbers become integers only within the 64-bit range; anything beyond (a hostile usage count) is the
// fallback, never undefined.
TEST(JsonTest, IntegersOutOfRangeAreTheFallback)
{
    struct Case {
        const char* json;
        qint64 value;
    };
    const Case cases[] = {
        {"42", 42},
        {"-7", -7},
        {"1.9", 1},
        {"1e3", 1000},
        {"9007199254740992", 9007199254740992},
        {"1e300", 0},
        {"-1e300", 0},
        {"9223372036854775808", 0},
        {"1e400", 0},
        {"\"12\"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto v = localservice::json::parse(c.json, nullptr);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->toInteger(), c.value);
    }
}
