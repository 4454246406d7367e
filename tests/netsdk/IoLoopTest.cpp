// The I/O loop sleeps between its ticks: an idle loop wakes about once per tick, never polls.

#include "sdk/netsdk/IoLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vx::netsdk {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

TEST(IoLoop, TheWaitForTheNextTickIsRoundedUp)
{
    const struct {
        nanoseconds untilTick;
        int expectedMs;
    } cases[] = {
        {nanoseconds(-5'000'000), 0}, {nanoseconds(0), 0},      {nanoseconds(1), 1},
        {microseconds(300), 1},       {microseconds(999), 1},   {milliseconds(1), 1},
        {microseconds(1001), 2},      {microseconds(4500), 5},  {milliseconds(10), 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WaitTimeoutMs(c.untilTick), c.expectedMs) << c.untilTick.count() << " ns";
}

TEST(IoLoop, AnIdleLoopWakesAboutOncePerTick)
{
    IoLoop loop;
    ASSERT_TRUE(loop.start([] {}, 5));
    // Counted over however many ticks pass: a loop that polls wakes hundreds of times per tick.
    while (loop.ticks() < 40)
        std::this_thread::sleep_for(milliseconds(5));
    loop.stop();
    EXPECT_LE(loop.wakeUps(), 3 * loop.ticks() + 3) << loop.ticks() << " ticks";
}

// A stop asked by a task on the loop's own thread ends the loop after that task; the owner's
// stop from outside joins the thread, which was never left to run on its own.
TEST(IoLoop, AStopFromItsOwnTaskEndsTheLoopAndTheOwnerJoinsIt)
{
    IoLoop loop;
    ASSERT_TRUE(loop.start([] {}, 5));
    std::atomic<bool> asked{false};
    ASSERT_TRUE(loop.post([&] {
        loop.stop();
        asked = true;
    }));
    while (!asked)
        std::this_thread::sleep_for(milliseconds(1));
    const uint64_t ticks = loop.ticks();
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_LE(loop.ticks(), ticks + 1); // the loop has ended (at most the tick of that pass)
    EXPECT_FALSE(loop.post([] {}));      // and takes no more work
    loop.stop();                         // joins
    EXPECT_TRUE(loop.start([] {}, 5)); // and it can run again
    loop.stop();
}

} // namespace
} // namespace vx::netsdk
