#include "OrvaneTest.h"

#include "settings/core/PreferencesFile.h"
#include "settings/SettingsGlobals.h"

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
        {"lf", QStringLiteral("a\nb\n"), {QStringLiteral("a"), QStringLiteral("b")}},
        {"cr", QStringLiteral("a\rb\r"), {QStringLiteral("a"), QStringLiteral("b")}},
        {"crlf", QStringLiteral("a\r\nb\r\n"), {QStringLiteral("a"), QStringLiteral("b")}},
        {"mixed, no final end", QStringLiteral("a\r\n\rb\nc"),
         {QStringLiteral("a"), QString(), QStringLiteral("b"), QStringLiteral("c")}},
        {"empty", QString(), {}},
        {"lone end", QStringLiteral("\n"), {QString()}},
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
    const PrefPairs expected{{QStringLiteral("fontSize"), QStringLiteral("14")},
                             {QStringLiteral("mystery"), QStringLiteral("x")},
                             {QStringLiteral("FONTSIZE"), QStringLiteral("9")},
                             {QStringLiteral("language"), QString()}};
    EXPECT_EQ(pairs, expected);
    ASSERT_NE(findPair(pairs, QStringLiteral("FontSize")), nullptr);
    EXPECT_EQ(findPair(pairs, QStringLiteral("FontSize"))->value, QStringLiteral("14"));
    EXPECT_EQ(findPair(pairs, QStringLiteral("charset")), nullptr);
}

// A value can never shift the pairs: the custom prompt is escaped and comes back whole, every other value
// loses its line breaks to blanks.
TEST(PreferencesFileTest, ValuesStayOnOneLine)
{
    const QString prompt = QStringLiteral("Line one\r\nLine two\rthree\\n is not a break\\\n\\x");
    const PrefPairs pairs{{Key::UserEmail, QStringLiteral("a@b\r\nX-Injected: 1")},
                          {Key::CustomPrompt, prompt},
                          {Key::ContextMaxTokens, QStringLiteral("2048")}};
    const QByteArray bytes = formatPreferences(pairs);
    EXPECT_EQ(bytes, QByteArray("userEmail\na@b  X-Injected: 1\n"
                                "customPrompt\nLine one\\r\\nLine two\\rthree\\\\n is not a break\\\\\\n\\\\x\n"
                                "contextMaxTokens\n2048\n"));
    const PrefPairs back = parsePreferences(bytes);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].value, prompt);
    EXPECT_EQ(back[2].value, QStringLiteral("2048"));
}

// Only \\, \r and \n are decoded, so a prompt written by an older version keeps its other backslashes.
TEST(PreferencesFileTest, DecodesOnlyTheThreeEscapes)
{
    EXPECT_EQ(unescapeCustomPrompt(QStringLiteral("C:\\temp\\r\\t\\")), QStringLiteral("C:\\temp\r\\t\\"));
    EXPECT_EQ(parsePreferences("userEmail\na\\nb\n").front().value, QStringLiteral("a\\nb"));
}

// Numbers are the leading decimal of the text; huge values saturate rather than overflow.
TEST(PreferencesFileTest, ReadsLeadingIntegers)
{
    struct Case {
        const char* text;
        qint32 value;
    };
    const Case cases[] = {
        {"4096", 4096},         {"12abc", 12},          {"1.9", 1},           {"", 0},
        {"abc", 0},             {"  8192", 8192},       {"-5", -5},           {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},              {"1e400", 1},         {".", 0},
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
        {"0.7", "0.7"},   {"1.5", "1.5"},   {"0", "0"},       {"2", "2"},       {"0.5.5", "0.5"},
        {"5.", "1.0"},    {"00.5", "0.5"},  {".5", "0.5"},    {"0.05x", "0.1"}, {"1.", "1.0"},
        {"", ""},         {"abc", ""},      {".", ""},        {"0.25abc", "0.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(normaliseTemperature(QString::fromLatin1(c.text)), QString::fromLatin1(c.normalised));
    }
}

// The first matching key within the bound wins, ignoring case.
TEST(PreferencesFileTest, FindIndexTakesTheFirstMatchUpToLast)
{
    const QStringList keys{QStringLiteral("a"), QStringLiteral("Key"), QStringLiteral("KEY")};
    EXPECT_EQ(Globals::FindIndex(keys, QStringLiteral("key"), 2), 1);
    EXPECT_EQ(Globals::FindIndex(keys, QStringLiteral("key"), 0), -1);
    EXPECT_EQ(Globals::FindIndex(keys, QStringLiteral("none"), 2), -1);
    EXPECT_EQ(Globals::FindIndex(keys, QStringLiteral("KEY"), 99), 1);
    EXPECT_EQ(Globals::FindIndex({}, QStringLiteral("a"), 5), -1);
}
