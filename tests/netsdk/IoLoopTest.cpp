// The I/O loop sleeps between its ticks: an idle loop wakes about once per tick, never polls.

#include "sdk/netsdk/IoLoop.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace vx::netsdk
