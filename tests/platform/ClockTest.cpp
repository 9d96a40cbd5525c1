#include "OrvaneTest.h"

#include "platform/Clock.h"

// A fixed clock holds still and moves only when told; nested guards put back what they replaced.
TEST(ClockTest, ScopedClocksNestAndRestore)
{
    const QDateTime outerTime(QDate(2026, 12, 15), QTime(15, 30, 0));
    const QDateTime innerTime(QDate(2027, 1, 1), QTime(0, 0, 0));
    {
        ScopedClock outer{outerTime};
        EXPECT_EQ(Clock::now(), outerTime);
        {
            ScopedClock inner{innerTime};
            inner.advanceSeconds(90);
            EXPECT_EQ(Clock::now(), innerTime.addSecs(90));
        }
        EXPECT_EQ(Clock::now(), outerTime);
    }
    const QDateTime real = QDateTime::currentDateTime();
    EXPECT_LE(qAbs(Clock::now().secsTo(real)), 5);
    EXPECT_EQ(Clock::now().timeSpec(), Qt::LocalTime);
}
