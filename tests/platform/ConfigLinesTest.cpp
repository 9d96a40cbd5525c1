/*
 * Checks ConfigLines::parse on single lines, where a hash starts a comment only at a line's start
 * or after a blank or tab, and the rest is trimmed. It then checks a short text in which blank and
 * comment-only lines are dropped but kept lines still carry their numbers in the text.
 */
#include "OrvaneTest.h"

#include "platform/ConfigLines.h"

using namespace Qt::Literals::StringLiterals;

// Where a comment starts, and what is left of a line.
TEST(ConfigLinesTest, CommentsStartAtAHashAfterABlank)
{
    struct Case {
        QString line;
        QString key; // empty: the line is skipped
        QString value;
    };
    const Case cases[] = {
        {u"port=47880"_s, u"port"_s, u"47880"_s},
        {u"  port = 47880  \r"_s, u"port"_s, u"47880"_s},
        {u"port=47880   # the port"_s, u"port"_s, u"47880"_s},
        {u"port=47880\t# the port"_s, u"port"_s, u"47880"_s},
        {u"key= # only a comment"_s, u"key"_s, QString()},
        {u"key=#hash"_s, u"key"_s, u"#hash"_s},
        {u"url=http://host/page#part"_s, u"url"_s, u"http://host/page#part"_s},
        {u"key=a#b #c"_s, u"key"_s, u"a#b"_s},
        {u"key=a=b"_s, u"key"_s, u"a=b"_s},
        {u"# port=1"_s, {}, {}},
        {u"   # indented comment"_s, {}, {}},
        {u"\t\r"_s, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const QList<ConfigLines::Line> lines = ConfigLines::parse(c.line);
        if (c.key.isEmpty()) {
            EXPECT_TRUE(lines.isEmpty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].hasEquals);
        EXPECT_EQ(lines[0].key, c.key);
        EXPECT_EQ(lines[0].value, c.value);
    }

    // Of the four lines, the first two give nothing, so the kept lines are numbered 3 and 4,
    // counting from 1. A line without '=' is still returned, with hasEquals false.
    const QList<ConfigLines::Line> lines = ConfigLines::parse(u"# head\n\nport=1\nno equals sign # here\n"_s);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].number, 3);
    EXPECT_EQ(lines[1].number, 4);
    EXPECT_FALSE(lines[1].hasEquals);
}
