// SIGTERM, SIGHUP and SIGINT reach the event loop as a call, and the handlers before come back afterwards.
#include "OrvaneTest.h"

#include "platform/QuitSignals.h"

#include <csignal>

namespace {

class QuitSignalsTest : public OrvaneTest {};

// Stands for whatever handled the signals before; the test's own signals never reach it.
extern "C" void earlierHandler(int) {}

} // namespace

TEST_F(QuitSignalsTest, EachSignalIsACallOnTheLoop)
{
    struct sigaction earlier {};
    earlier.sa_handler = earlierHandler;
    sigemptyset(&earlier.sa_mask);
    struct sigaction saved[3]{};
    const int numbers[] = {SIGTERM, SIGHUP, SIGINT};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(::sigaction(numbers[i], &earlier, &saved[i]), 0);
    {
        int calls = 0;
        QuitSignals quitSignals([&calls] { ++calls; });
        for (const int number : numbers) {
            SCOPED_TRACE(number);
            const int before = calls;
            ASSERT_EQ(::raise(number), 0);
            // Nothing runs inside the handler itself: the call comes from the loop.
            EXPECT_EQ(calls, before);
            ASSERT_TRUE(waitUntil([&] { return calls == before + 1; }));
        }
        // Two signals before the loop turns are one call: the program quits once.
        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_TRUE(waitUntil([&] { return calls == 4; }));
        drainEvents();
        EXPECT_EQ(calls, 4);
    }
    for (int i = 0; i < 3; ++i) {
        struct sigaction now {};
        ASSERT_EQ(::sigaction(numbers[i], &saved[i], &now), 0);
        EXPECT_EQ(now.sa_handler, &earlierHandler);
    }
}
