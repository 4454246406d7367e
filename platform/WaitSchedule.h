#pragma once
// The pauses of one thread that follow each other, kept on a schedule: each pause ends at a
// deadline on the steady clock, counted from the deadline of the pause before it rather than
// from the moment the pause began. The time a thread takes to wake up after a deadline (long
// on a loaded machine, where hundreds of threads wait for a core) and the short work between
// two pauses (a send, a row text) are taken out of the next pause instead of adding up over
// hundreds of pauses.
//
// A step whose length is not the tool's but someone else's (a camera's answer, a login) is run
// through outside(): the schedule moves by the time it took, so the pauses after it are not
// shortened to make up for it.
//
// One schedule belongs to one thread (not shared). Nominal milliseconds: the clock's time
// scale applies (platform/Clock.h).

#include <chrono>
#include <cstdint>
#include <stop_token>
#include <type_traits>

namespace vx::platform {

class WaitSchedule final {
public:
    using Clock = std::chrono::steady_clock;

    // The schedule starts now.
    WaitSchedule();

    // Waits until `nominalMs` after the previous deadline; false when `stop` was requested
    // first. A deadline already past returns at once (the thread is catching up).
    bool pause(uint32_t nominalMs, std::stop_token stop);
    // The schedule starts again now (the pauses before no longer count).
    void restart();
    // Runs `step` and moves the schedule by the time it took; returns what it returns.
    template <typename Step>
    auto outside(Step&& step)
    {
        const Clock::time_point begin = Clock::now();
        if constexpr (std::is_void_v<std::invoke_result_t<Step>>) {
            step();
            m_deadline += Clock::now() - begin;
        } else {
            auto result = step();
            m_deadline += Clock::now() - begin;
            return result;
        }
    }

    // The current deadline (the end of the latest pause, or the start).
    Clock::time_point deadline() const { return m_deadline; }

private:
    Clock::time_point m_deadline;
};

} // namespace vx::platform
