#include "platform/AutoResetEvent.h"
#include "platform/Clock.h"
#include "platform/MessageThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace vx::platform;
using namespace std::chrono_literals;

namespace {

struct ScaleGuard {
    explicit ScaleGuard(double scale) : previous(TimeScale()) { SetTimeScale(scale); }
    ~ScaleGuard() { SetTimeScale(previous); }
    double previous;
};

} // namespace

TEST(Clock, NominalTimeRunsFasterUnderScaleAndNeverGoesBack)
{
    ScaleGuard scale(0.01);
    const uint32_t before = GetTickCount();
    const auto wallStart = std::chrono::steady_clock::now();
    ASSERT_TRUE(Sleep(2000));
    const auto wall = std::chrono::steady_clock::now() - wallStart;
    const uint32_t after = GetTickCount();
    EXPECT_GE(after - before, 2000u);
    EXPECT_LT(wall, 1500ms); // a nominal 2 s at scale 0.01 is far below that
    SetTimeScale(1.0);
    EXPECT_GE(GetTickCount(), after);
    EXPECT_EQ(ScaledIntervalMs(250), 250);
}

TEST(Clock, SleepEndsEarlyOnStopRequest)
{
    std::stop_source stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(20ms);
        stop.request_stop();
    });
    EXPECT_FALSE(Sleep(600000, stop.get_token()));
    stopper.join();
    EXPECT_FALSE(Sleep(1, stop.get_token())); // already stopped
}

TEST(AutoResetEvent, OneSetReleasesOneWaitThenClears)
{
    ScaleGuard scale(0.01);
    AutoResetEvent event("EVENT_LOGIN_STATUS");
    EXPECT_EQ(event.name(), "EVENT_LOGIN_STATUS");
    EXPECT_FALSE(event.wait(100));
    event.set();
    event.set(); // a second set before the wait is not counted twice
    EXPECT_TRUE(event.wait(100));
    EXPECT_FALSE(event.wait(100));

    std::stop_source stop;
    std::thread stopper([&] { std::this_thread::sleep_for(20ms); stop.request_stop(); });
    EXPECT_FALSE(event.wait(AutoResetEvent::Infinite, stop.get_token()));
    stopper.join();
}

TEST(MessageThread, HandlesMessagesInOrderAndStopsDuringLongWork)
{
    std::vector<ThreadMessage> seen;
    std::mutex lock;
    AutoResetEvent handled;
    std::atomic<bool> sawStop{false};
    MessageThread thread("worker", [&](const ThreadMessage& m, std::stop_token stop) {
        if (m.code == 99) { // long work that must notice the stop
            handled.set();
            sawStop = !Sleep(600000, stop);
            return;
        }
        std::lock_guard guard(lock);
        seen.push_back(m);
        if (seen.size() == 3)
            handled.set();
    });
    EXPECT_FALSE(thread.post(1)); // not started yet
    thread.start();
    ASSERT_TRUE(thread.post(1025, 7, -3));
    ASSERT_TRUE(thread.post(1026, 8, 4));
    ASSERT_TRUE(thread.post(1027, 9, 5));
    ASSERT_TRUE(handled.wait(5000));
    {
        std::lock_guard guard(lock);
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0].code, 1025u);
        EXPECT_EQ(seen[0].wParam, 7u);
        EXPECT_EQ(seen[0].lParam, -3);
        EXPECT_EQ(seen[2].code, 1027u);
    }
    ASSERT_TRUE(thread.post(99));
    ASSERT_TRUE(handled.wait(5000));
    EXPECT_TRUE(thread.stop(std::chrono::seconds(5)));
    EXPECT_TRUE(sawStop);
    EXPECT_FALSE(thread.running());
    EXPECT_FALSE(thread.post(1)); // a stopped thread takes nothing
}
