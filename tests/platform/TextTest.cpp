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
