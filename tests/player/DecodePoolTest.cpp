// The decoding threads are batch work (SCHED_BATCH): the window's thread preempts them when
// an event comes instead of waiting for a core they keep busy; every other thread keeps its
// policy.

#include "sdk/player/DecodePool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <sched.h>
#include <unistd.h>

namespace vx::player {
namespace {

// The threads of this process by scheduling policy: (batch, others).
std::pair<unsigned, unsigned> ThreadsByPolicy()
{
    unsigned batch = 0, others = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        const pid_t tid = static_cast<pid_t>(std::stol(entry.path().filename().string()));
        const int policy = ::sched_getscheduler(tid);
        if (policy == SCHED_BATCH)
            ++batch;
        else if (policy >= 0)
            ++others;
    }
    return {batch, others};
}

TEST(DecodePoolTest, DecodingThreadsAreBatchWorkAndNoOtherThreadIs)
{
    DecodePool::instance();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Each thread sets its policy as it starts: bounded wait for all of them.
    std::pair<unsigned, unsigned> seen;
    for (int i = 0; i < 500; ++i) {
        seen = ThreadsByPolicy();
        if (seen.first >= cores)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(seen.first, cores);
    EXPECT_EQ(::sched_getscheduler(0), SCHED_OTHER) << "the test's own thread is not batch work";
    EXPECT_GE(seen.second, 1u);
}

} // namespace
} // namespace vx::player
