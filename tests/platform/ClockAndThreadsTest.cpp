#include "platform/AutoResetEvent.h"
#include "platform/Clock.h"
#include "platform/MessageThread.h"
#include "platform/PollingThread.h"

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
    thread.stop(); // joins: the handler's wait ends on the stop request
    EXPECT_TRUE(sawStop);
    EXPECT_FALSE(thread.running());
    EXPECT_FALSE(thread.post(1)); // a stopped thread takes nothing
}

// A message's object lives until its handler has run, and a message dropped by the stop
// releases its object (nothing leaks, nothing is freed under the thread).
TEST(MessageThread, CarriedObjectsLiveUntilHandledOrDropped)
{
    AutoResetEvent entered;
    AutoResetEvent release;
    std::weak_ptr<int> seenAlive;
    std::atomic<int> value{0};
    MessageThread thread("worker", [&](const ThreadMessage& m, std::stop_token stop) {
        if (m.code == 1) {
            entered.set();
            release.wait(AutoResetEvent::Infinite, stop);
        }
        if (const auto object = m.object<int>())
            value = *object;
        EXPECT_EQ(m.object<double>(), nullptr); // another type is not handed out
    });
    thread.start();
    auto first = std::make_shared<int>(7);
    auto queued = std::make_shared<int>(8);
    std::weak_ptr<int> firstWeak = first, queuedWeak = queued;
    ASSERT_TRUE(thread.post(1, 0, 0, std::move(first)));
    ASSERT_TRUE(entered.wait(5000));
    ASSERT_TRUE(thread.post(2, 0, 0, std::move(queued)));
    EXPECT_FALSE(firstWeak.expired()); // the running handler's message holds it
    EXPECT_FALSE(queuedWeak.expired());
    thread.stop();
    EXPECT_EQ(value.load(), 7);
    EXPECT_TRUE(firstWeak.expired());
    EXPECT_TRUE(queuedWeak.expired()); // dropped unhandled, released
}

TEST(PollingThread, RunsPassesWithTheReturnedPauseAndJoinsOnStop)
{
    ScaleGuard scale(0.01);
    std::atomic<int> passes{0};
    AutoResetEvent first;
    AutoResetEvent third;
    PollingThread thread("poller", [&](std::stop_token) -> uint32_t {
        ++passes;
        first.set();
        return 600000; // a long pause that only the stop ends
    });
    thread.start();
    ASSERT_TRUE(first.wait(5000));
    thread.stop(); // ends the pause and joins

    EXPECT_FALSE(thread.running());
    EXPECT_EQ(passes.load(), 1);

    passes = 0;
    PollingThread quick("quick", [&](std::stop_token) -> uint32_t {
        if (++passes == 3)
            third.set();
        return 1;
    });
    quick.start();
    EXPECT_TRUE(third.wait(5000));
    quick.stop();
}

// A pass that asks for a long pause runs again at once when woken; a wake during a pass makes
// the pause after it end at once too, and a stop still ends the thread.
TEST(PollingThread, AWakeEndsThePauseSoTheNextPassRunsNow)
{
    std::atomic<int> passes{0};
    std::atomic<bool> wakeDuringPass{false};
    PollingThread* self = nullptr;
    PollingThread thread("woken", [&](std::stop_token) -> uint32_t {
        if (wakeDuringPass.exchange(false))
            self->wake();
        ++passes;
        return 600000;
    });
    self = &thread;
    // Bounded: five seconds of wall time, far beyond a wake's effect, far below the pause.
    const auto reaches = [&passes](int count) {
        for (int i = 0; i < 5000 && passes.load() < count; ++i)
            std::this_thread::sleep_for(1ms);
        return passes.load() == count;
    };
    thread.start();
    ASSERT_TRUE(reaches(1));
    thread.wake();
    EXPECT_TRUE(reaches(2)) << "the wake did not end the pause";
    wakeDuringPass = true;
    thread.wake();
    EXPECT_TRUE(reaches(4)) << "a wake during the pass was lost";
    thread.stop();
    EXPECT_FALSE(thread.running());
}
