// The pauses of a thread on a schedule: each deadline follows the one before by the pause's
// length, whatever the thread did (or how late it woke) in between; the camera's own time moves
// the schedule; a restart counts from now; a stop ends a pause.
#include "platform/Clock.h"
#include "platform/WaitSchedule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace vx::platform;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

struct ScaleGuard {
    explicit ScaleGuard(double scale) : previous(TimeScale()) { SetTimeScale(scale); }
    ~ScaleGuard() { SetTimeScale(previous); }
    double previous;
};

} // namespace

// Work between the pauses of each length below (none, shorter than a pause, longer than one)
// never moves a deadline: the k-th deadline is k pauses after the start, and each pause ends at
// or after its deadline.
TEST(WaitSchedule, EachDeadlineFollowsTheOneBeforeWhateverTheWorkInBetween)
{
    ScaleGuard scale(0.01); // a pause of 500 nominal ms is 5 ms
    constexpr uint32_t PauseMs = 500;
    for (const auto work : {0ms, 2ms, 12ms}) {
        SCOPED_TRACE(work.count());
        WaitSchedule schedule;
        const Clock::time_point start = schedule.deadline();
        for (int k = 1; k <= 4; ++k) {
            std::this_thread::sleep_for(work);
            ASSERT_TRUE(schedule.pause(PauseMs, {}));
            EXPECT_EQ(schedule.deadline() - start, k * ToWallDuration(PauseMs));
            EXPECT_GE(Clock::now(), schedule.deadline());
        }
    }
}

// A step run outside the schedule (a camera's answer) moves every later deadline by its length;
// the pause after it keeps its whole length.
TEST(WaitSchedule, AStepOutsideTheScheduleMovesItByItsLength)
{
    ScaleGuard scale(0.01);
    WaitSchedule schedule;
    const Clock::time_point start = schedule.deadline();
    const int answer = schedule.outside([&] {
        std::this_thread::sleep_for(15ms);
        return 7;
    });
    EXPECT_EQ(answer, 7);
    EXPECT_GE(schedule.deadline() - start, 15ms);
    EXPECT_LE(schedule.deadline(), Clock::now()); // moved by the step's length, not beyond it
    ASSERT_TRUE(schedule.pause(1000, {}));
    EXPECT_GE(Clock::now(), start + 15ms + ToWallDuration(1000));
}

// A restart drops the deadlines the thread is behind: the next pause counts from the restart.
TEST(WaitSchedule, ARestartCountsFromNow)
{
    ScaleGuard scale(0.01);
    WaitSchedule schedule;
    std::this_thread::sleep_for(20ms); // 2000 nominal ms behind a schedule that started
    const Clock::time_point restarted = Clock::now();
    schedule.restart();
    EXPECT_GE(schedule.deadline(), restarted);
    ASSERT_TRUE(schedule.pause(500, {}));
    EXPECT_GE(Clock::now(), restarted + ToWallDuration(500));
}

TEST(WaitSchedule, APauseEndsOnStopRequest)
{
    std::stop_source stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(20ms);
        stop.request_stop();
    });
    WaitSchedule schedule;
    EXPECT_FALSE(schedule.pause(600000, stop.get_token()));
    stopper.join();
    EXPECT_FALSE(schedule.pause(1, stop.get_token())); // already stopped
}
