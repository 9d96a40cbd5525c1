#include "OrvaneTest.h"

#include "platform/Text.h"

// One reader of hexadecimal digits for bytes and characters: only the ASCII digits and letters count, so
// neither a byte above 0x7F nor a character whose low byte looks like a digit is taken for one.
TEST(TextTest, HexDigitsAreAsciiOnly)
{
    struct Case {
        char32_t c;
        int value;
    };
    const Case cases[] = {
        {U'0', 0},  {U'9', 9},  {U'a', 10}, {U'f', 15}, {U'A', 10},   {U'F', 15},   {U'g', -1},   {U'G', -1},
        {U'/', -1}, {U':', -1}, {U'@', -1}, {U'`', -1}, {0x0141, -1}, {0xFF21, -1}, {0x0661, -1}, {0x10030, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.c));
        EXPECT_EQ(Text::hexDigit(c.c), c.value);
    }
    // Bytes of a reply: a signed char above 0x7F is no digit.
    for (const char byte : QByteArray("\xb0\xc1\xe6\xff"))
        EXPECT_EQ(Text::hexDigit(byte), -1) << int(byte);
}

// The case-insensitive search finds what Qt's finds, whether it starts from a letter or from another ASCII
// character (the quick road): matches at either end, after `from`, overlapping hits, letters in other
// cases and letters that only fold alike.
TEST(TextTest, IndexOfAgreesWithQt)
{
    using namespace Qt::Literals::StringLiterals;
    struct Case {
        QString text;
        QString needle;
        qsizetype from;
    };
    const Case cases[] = {
        {u"a<BR>b<br>"_s, u"<br>"_s, 0},
        {u"a<BR>b<br>"_s, u"<br>"_s, 2},
        {u"<br"_s, u"<br>"_s, 0},
        {u"<<<br>"_s, u"<br>"_s, 0},
        {u"x<bR>"_s, u"<br>"_s, 1},
        {u"x<br>"_s, u"<br>"_s, 5},
        {u"x<br>"_s, u"<br>"_s, 9},
        {u"<b\u0392>"_s, u"<b\u03b2>"_s, 0},
        {u"\\U003Cthink\\u003e"_s, u"\\u003cthink\\u003e"_s, 0},
        {u"\"Content\": \"x\""_s, u"\"content\": \""_s, 0},
        {u"1 \u212Aelvin"_s, u"1 kelvin"_s, 0},
        {u"label    \rLABEL"_s, u"Label    \rlabel"_s, 0},
        {u"no match here"_s, u"<br>"_s, 0},
        {u""_s, u"<"_s, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + c.needle.toStdString());
        const qsizetype expected = c.text.indexOf(c.needle, c.from, Qt::CaseInsensitive);
        EXPECT_EQ(Text::indexOf(c.text, c.needle, c.from), expected);
        EXPECT_EQ(Text::contains(c.text, c.needle), c.text.contains(c.needle, Qt::CaseInsensitive));
        EXPECT_EQ(Text::replaceAll(c.text, c.needle, u"|"_s),
                  QString(c.text).replace(c.needle, u"|"_s, Qt::CaseInsensitive));
    }
}
