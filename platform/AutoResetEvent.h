#pragma once
// An auto-reset event: Set releases exactly one waiter (or the next one to wait), then the
// event is clear again. Waits take a nominal timeout (see Clock.h) and a stop token.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>

namespace vx::platform {

class AutoResetEvent final {
public:
    static constexpr uint32_t Infinite = 0xFFFFFFFFu;

    explicit AutoResetEvent(std::string name = {});
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    const std::string& name() const { return m_name; }
    void set();
    void reset();
    // True when the event was signalled; false on timeout or stop request.
    bool wait(uint32_t nominalTimeoutMs, std::stop_token stop = {});

private:
    std::string m_name;
    std::mutex m_lock;
    std::condition_variable_any m_changed;
    bool m_signalled = false;
};

// A critical section may be entered again by the thread that holds it.
using CriticalSection = std::recursive_mutex;

} // namespace vx::platform
