#include "OrvaneTest.h"

#include "platform/CoopThread.h"
#include "platform/ModeTimer.h"

// A once-timer fires once and is off again before its action runs.
TEST(ModeTimerTest, OnceFiresOnceAndIsOffDuringItsAction)
{
    QObject owner;
    int fired = 0;
    ModeTimer* timer = nullptr;
    ModeTimer::Mode modeDuringAction = ModeTimer::Once;
    timer = new ModeTimer(&owner, 0, ModeTimer::Once, [&] {
        ++fired;
        modeDuringAction = timer->mode();
    });
    ASSERT_TRUE(waitUntil([&] { return fired == 1; }));
    EXPECT_EQ(modeDuringAction, ModeTimer::Off);
    drainEvents();
    EXPECT_EQ(fired, 1);
}

// Turning on a timer that already repeats keeps its countdown; a new period restarts it; off stops it.
TEST(ModeTimerTest, RepeatingKeepsItsCountdownAndOffStops)
{
    QObject owner;
    ModeTimer timer(&owner, 100000, ModeTimer::Repeating);
    ASSERT_TRUE(waitUntil([&] { return timer.remainingTime() < 99990; }));
    const int before = timer.remainingTime();
    timer.setMode(ModeTimer::Repeating);
    EXPECT_LE(timer.remainingTime(), before);

    timer.setPeriod(200000);
    EXPECT_GT(timer.remainingTime(), 100000);

    timer.setMode(ModeTimer::Off);
    EXPECT_EQ(timer.remainingTime(), -1);

    int fired = 0;
    ModeTimer repeating(&owner, 0, ModeTimer::Repeating, [&] { ++fired; });
    EXPECT_TRUE(waitUntil([&] { return fired >= 3; }));
}

// The body runs at the next loop turn, not inside Run; a second Run while it runs is ignored; once the
// body says it is done, the thread can run again.
TEST(CoopThreadTest, RunsLaterOnceAtATime)
{
    QObject owner;
    int runs = 0;
    CoopThread::Done pending;
    CoopThread thread(&owner, [&](CoopThread::Done done) {
        ++runs;
        pending = std::move(done); // waits, as a body waiting for a reply does
    });

    thread.Run();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(thread.IsRunning());
    ASSERT_TRUE(waitUntil([&] { return runs == 1; }));

    thread.Run();
    drainEvents();
    EXPECT_EQ(runs, 1);

    pending();
    EXPECT_FALSE(thread.IsRunning());
    thread.Run();
    EXPECT_TRUE(waitUntil([&] { return runs == 2; }));
}

// A body's late continuation after its thread is gone does nothing.
TEST(CoopThreadTest, LateDoneAfterTheOwnerIsGoneIsHarmless)
{
    CoopThread::Done pending;
    {
        QObject owner;
        auto* thread = new CoopThread(&owner, [&](CoopThread::Done done) { pending = std::move(done); });
        thread->Run();
        ASSERT_TRUE(waitUntil([&] { return bool(pending); }));
    }
    pending();
}
