#include "OrvaneTest.h"

#include "platform/TextEncoding.h"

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
        {"roman", Encoding::MacRoman, QStringLiteral("caf\u00e9 \u2014 ok\r"), QByteArray("caf\x8e \xd1 ok\r")},
        {"roman unmappable", Encoding::MacRoman, QStringLiteral("a\u4e00b"), QByteArray("a?b")},
        {"shift jis", Encoding::ShiftJis, QStringLiteral("\u65e5\u672c"), QByteArray("\x93\xfa\x96\x7b")},
        {"cyrillic", Encoding::MacCyrillic, QStringLiteral("\u0416"), QByteArray("\x86")},
        {"central european", Encoding::MacCentralEurope, QStringLiteral("\u010d"), QByteArray("\x8b")},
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
    EXPECT_EQ(TextEncoding::decode(QByteArray("a\xff" "b"), Encoding::ShiftJis), QStringLiteral("a\ufffdb"));
}
