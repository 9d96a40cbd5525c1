#include "OrvaneTest.h"

#include "imagegen/core/Allowance.h"
#include "platform/Clock.h"
#include "state/Globals.h"

using namespace Qt::Literals::StringLiterals;

// The month comes from the server date once one is in, else from the local clock.
TEST(AllowanceLine, CurrentMonth)
{
    Globals::ResetForTests();
    ScopedClock clock{QDateTime(QDate(2026, 3, 15), QTime(12, 0))};
    EXPECT_EQ(imagegen::currentMonth(), u"03"_s);
    Globals::ServerDate = u"20261102"_s;
    EXPECT_EQ(imagegen::currentMonth(), u"11"_s);
    Globals::ServerDate = u"2026"_s;
    EXPECT_EQ(imagegen::currentMonth(), u"03"_s);
    Globals::ResetForTests();
}

// The images left that a quota line holds, and the line written for a count.
TEST(AllowanceLine, ReadAndWrite)
{
    struct Case {
        const char* name;
        QString line;
        int left;
    };
    const Case cases[] = {
        {"count and month", u"#200503"_s, 5},
        {"count over 24", u"#209903"_s, 24},
        {"marker and count only", u"#2005"_s, 5},
        {"too short", u"#200"_s, 0},
        {"not a quota line", u"_p:"_s, 0},
        {"another marker", u"#210503"_s, 0},
        {"count that is no number", u"#20ab03"_s, 0},
        {"negative count", u"#20-103"_s, 0},
        {"empty", QString(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(imagegen::imagesLeft(c.line), c.left);
    }
    EXPECT_EQ(imagegen::quotaLine(5, u"04"_s), u"#200504"_s);
    EXPECT_EQ(imagegen::quotaLine(30, u"04"_s), u"#202404"_s);
    EXPECT_EQ(imagegen::quotaLine(-2, u"11"_s), u"#200011"_s);
}

// The quota line goes in as line 4; a short file is padded with "_p:", every other line is kept.
TEST(AllowanceLine, ConfigLines)
{
    EXPECT_EQ(imagegen::withQuotaLine({u"a"_s, u"b"_s}, u"#202401"_s),
              (QStringList{u"a"_s, u"b"_s, u"_p:"_s, u"#202401"_s}));
    QStringList long81;
    for (int i = 0; i < 81; ++i)
        long81.append(u"line %1"_s.arg(i + 1));
    QStringList expected = long81;
    expected[3] = u"#200703"_s;
    EXPECT_EQ(imagegen::withQuotaLine(long81, u"#200703"_s), expected);
}
