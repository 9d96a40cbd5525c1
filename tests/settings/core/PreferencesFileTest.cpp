#include "OrvaneTest.h"

#include "settings/core/PreferencesFile.h"
#include "settings/core/SettingsCoreGlobals.h"

using namespace Qt::Literals::StringLiterals;

using namespace settings;

// CR, LF and CR LF all end a line; a last line end adds no empty line, an empty line in between stays.
TEST(PreferencesFileTest, SplitsLinesAtEveryLineEnd)
{
    struct Case {
        const char* name;
        QString text;
        QStringList lines;
    };
    const Case cases[] = {
        {"lf", u"a\nb\n"_s, {u"a"_s, u"b"_s}},
        {"cr", u"a\rb\r"_s, {u"a"_s, u"b"_s}},
        {"crlf", u"a\r\nb\r\n"_s, {u"a"_s, u"b"_s}},
        {"mixed, no final end", u"a\r\n\rb\nc"_s, {u"a"_s, QString(), u"b"_s, u"c"_s}},
        {"empty", QString(), {}},
        {"lone end", u"\n"_s, {QString()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(splitLines(c.text), c.lines);
    }
}

// Pairs keep file order, unknown keys and duplicates; a key line at the very end gets an empty value.
TEST(PreferencesFileTest, ParsesPairsAsWritten)
{
    const PrefPairs pairs = parsePreferences("fontSize\r\n14\r\nmystery\r\nx\r\nFONTSIZE\r\n9\r\nlanguage");
    const PrefPairs expected{
        {u"fontSize"_s, u"14"_s}, {u"mystery"_s, u"x"_s}, {u"FONTSIZE"_s, u"9"_s}, {u"language"_s, QString()}};
    EXPECT_EQ(pairs, expected);
    ASSERT_NE(findPair(pairs, u"FontSize"_s), nullptr);
    EXPECT_EQ(findPair(pairs, u"FontSize"_s)->value, u"14"_s);
    EXPECT_EQ(findPair(pairs, u"charset"_s), nullptr);
}

// A value can never shift the pairs: the custom prompt is escaped and comes back whole, every other value
// loses its line breaks to blanks.
TEST(PreferencesFileTest, ValuesStayOnOneLine)
{
    const QString prompt = u"Line one\r\nLine two\rthree\\n is not a break\\\n\\x"_s;
    const PrefPairs pairs{
        {Key::UserEmail, u"a@b\r\nX-Injected: 1"_s}, {Key::CustomPrompt, prompt}, {Key::ContextMaxTokens, u"2048"_s}};
    const QByteArray bytes = formatPreferences(pairs);
    EXPECT_EQ(bytes, QByteArray("userEmail\na@b  X-Injected: 1\n"
                                "customPrompt\nLine one\\r\\nLine two\\rthree\\\\n is not a break\\\\\\n\\\\x\n"
                                "contextMaxTokens\n2048\n"));
    const PrefPairs back = parsePreferences(bytes);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].value, prompt);
    EXPECT_EQ(back[2].value, u"2048"_s);
}

// Only \\, \r and \n are decoded, so a prompt written by an older version keeps its other backslashes.
TEST(PreferencesFileTest, DecodesOnlyTheThreeEscapes)
{
    EXPECT_EQ(unescapeCustomPrompt(u"C:\\temp\\r\\t\\"_s), u"C:\\temp\r\\t\\"_s);
    EXPECT_EQ(parsePreferences("userEmail\na\\nb\n").front().value, u"a\\nb"_s);
}

// Numbers are the leading decimal of the text; huge values saturate rather than overflow.
TEST(PreferencesFileTest, ReadsLeadingIntegers)
{
    struct Case {
        const char* text;
        qint32 value;
    };
    const Case cases[] = {
        {"4096", 4096},
        {"12abc", 12},
        {"1.9", 1},
        {"", 0},
        {"abc", 0},
        {"  8192", 8192},
        {"-5", -5},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
        {"1e400", 1},
        {".", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(integerValue(QString::fromLatin1(c.text)), c.value);
    }
}

// A temperature the request body can carry as a number; well-formed texts are kept byte for byte.
TEST(PreferencesFileTest, NormalisesMalformedTemperatures)
{
    struct Case {
        const char* text;
        const char* normalised;
    };
    const Case cases[] = {
        {"0.7", "0.7"}, {"1.5", "1.5"},  {"0", "0"},    {"2", "2"},          {"0.5.5", "0.5"},
        {"5.", "1.0"},  {"00.5", "0.5"}, {".5", "0.5"}, {"0.05x", "0.1"},    {"1.", "1.0"},
        {"", ""},       {"abc", ""},     {".", ""},     {"0.25abc", "0.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(normaliseTemperature(QString::fromLatin1(c.text)), QString::fromLatin1(c.normalised));
    }
}

// The first matching key within the bound wins, ignoring case.
TEST(PreferencesFileTest, FindIndexTakesTheFirstMatchUpToLast)
{
    const QStringList keys{u"a"_s, u"Key"_s, u"KEY"_s};
    EXPECT_EQ(Globals::FindIndex(keys, u"key"_s, 2), 1);
    EXPECT_EQ(Globals::FindIndex(keys, u"key"_s, 0), -1);
    EXPECT_EQ(Globals::FindIndex(keys, u"none"_s, 2), -1);
    EXPECT_EQ(Globals::FindIndex(keys, u"KEY"_s, 99), 1);
    EXPECT_EQ(Globals::FindIndex({}, u"a"_s, 5), -1);
}
