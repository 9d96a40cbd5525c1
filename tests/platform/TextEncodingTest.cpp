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
