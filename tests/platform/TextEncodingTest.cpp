#include "OrvaneTest.h"

#include "platform/TextEncoding.h"

using namespace Qt::Literals::StringLiterals;

using TextEncoding::Encoding;

// Characters an encoding can't hold become "?", and every encoding round-trips what it can hold.
TEST(TextEncodingTest, EncodesAndDecodesTheMacScripts)
{
    struct Case {
        const char* name;
        Encoding encoding;
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"roman", Encoding::MacRoman, u"caf\u00e9 \u2014 ok\r"_s, QByteArray("caf\x8e \xd1 ok\r")},
        {"roman unmappable", Encoding::MacRoman, u"a\u4e00b"_s, QByteArray("a?b")},
        {"shift jis", Encoding::ShiftJis, u"\u65e5\u672c"_s, QByteArray("\x93\xfa\x96\x7b")},
        {"cyrillic", Encoding::MacCyrillic, u"\u0416"_s, QByteArray("\x86")},
        {"central european", Encoding::MacCentralEurope, u"\u010d"_s, QByteArray("\x8b")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextEncoding::encode(c.text, c.encoding), c.bytes);
        if (!c.bytes.contains('?')) {
            EXPECT_EQ(TextEncoding::decode(c.bytes, c.encoding), c.text);
        }
    }
}

// A byte sequence the encoding can't read becomes U+FFFD and decoding goes on.
TEST(TextEncodingTest, UnreadableBytesBecomeReplacementCharacters)
{
    EXPECT_EQ(TextEncoding::decode(QByteArray("a\xff"
                                              "b"),
                                   Encoding::ShiftJis),
              u"a\ufffdb"_s);
}

// Text that is all ASCII skips the converter: it comes out exactly as the converter makes it, in every
// encoding (Shift JIS's backslash and tilde included), both ways.
TEST(TextEncodingTest, AsciiIsTheSameWithoutTheConverter)
{
    QByteArray ascii;
    for (int c = 0; c < 128; ++c)
        ascii.append(char(c));
    const QString text = QString::fromLatin1(ascii);
    for (const Encoding e :
         {Encoding::MacRoman, Encoding::ShiftJis, Encoding::MacCyrillic, Encoding::MacCentralEurope}) {
        SCOPED_TRACE(int(e));
        EXPECT_EQ(TextEncoding::decode(ascii, e), text);
        EXPECT_EQ(TextEncoding::encode(text, e), ascii);
        // One character beyond ASCII sends the whole text through the converter.
        EXPECT_EQ(TextEncoding::decode(ascii + "\x88\x9f", e).left(128), text);
        EXPECT_EQ(TextEncoding::encode(text + u'\u00e9', e).left(128), ascii);
    }
}

// The start of a decoding, wherever it is cut (in a double-byte character too), is the start of the whole.
TEST(TextEncodingTest, DecodingTheStartGivesTheStartOfTheWhole)
{
    const QString mixed = u"ab\u65e5\u672c\u8a9e cd\r\u65e5"_s.repeated(40);
    for (const Encoding e :
         {Encoding::MacRoman, Encoding::ShiftJis, Encoding::MacCyrillic, Encoding::MacCentralEurope, Encoding::Utf8}) {
        SCOPED_TRACE(int(e));
        const QByteArray bytes = TextEncoding::encode(mixed, e);
        const QString whole = TextEncoding::decode(bytes, e);
        for (const qsizetype n : {0, 1, 2, 3, 7, 50, 101, 359, 360, 361, 1000})
            EXPECT_EQ(TextEncoding::decodeStart(bytes, e, n), whole.left(n)) << n;
    }
}

// What each settings charset can't hold, each character once in order, and the first charset that holds a
// set of characters.
TEST(TextEncodingTest, LostCharactersAndTheCharsetThatKeepsThem)
{
    const QString text = u"arrow \u2192 han \u4e2d\u6587\u4e2d end \u0414\u0436 \u010d? ok"_s;
    const struct {
        const char* charset;
        QString lost;
    } cases[] = {
        {"Western", u"\u2192\u4e2d\u6587\u0414\u0436\u010d"_s},
        {"Japanese", u"\u010d"_s},
        {"Cyrillic", u"\u2192\u4e2d\u6587\u010d"_s},
        {"Central European", u"\u2192\u4e2d\u6587\u0414\u0436"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.charset);
        const Encoding encoding = TextEncoding::forCharset(QString::fromUtf8(c.charset));
        EXPECT_EQ(TextEncoding::lostCharacters(text, encoding), c.lost);
        EXPECT_EQ(TextEncoding::lostCharacters(u"plain text? ok"_s, encoding), QString());
    }
    // Shift JIS writes these two as the backslash and the tilde, which read back as themselves: lost too,
    // though no "?" shows it.
    EXPECT_EQ(TextEncoding::lostCharacters(u"\u65e5 \u00a5100 \u203e"_s, Encoding::ShiftJis), u"\u00a5\u203e"_s);
    EXPECT_EQ(TextEncoding::charsetHolding(u"\u2192\u4e2d\u6587"_s), u"Japanese"_s);
    EXPECT_EQ(TextEncoding::charsetHolding(u"\u0414"_s), u"Japanese"_s);
    EXPECT_EQ(TextEncoding::charsetHolding(u"\u010d"_s), u"Central European"_s);
    EXPECT_EQ(TextEncoding::charsetHolding(u"\u00e9"_s), u"Western"_s);
    EXPECT_EQ(TextEncoding::charsetHolding(u"\u4e2d\u010d"_s), QString());
}
