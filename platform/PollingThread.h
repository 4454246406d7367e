#pragma once
// A thread that runs one pass of work, pauses, and runs the next, until it is stopped: the
// login thread and the watchers of the tool. The pass returns the pause before the next pass
// in nominal milliseconds (the clock's time scale applies); wake() ends the pause at once, for
// work that should not wait for the next pass (a watcher's list got an entry).
//
// The one rule for stopping a thread of the tool, kept here and by MessageThread: a stop is a
// request (std::stop_token); every wait inside the thread is interruptible by that token
// (platform::Sleep, AutoResetEvent::wait, condition_variable_any); stop() requests and then
// joins. A thread is never detached, so nothing it uses can be freed while it still runs.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace vx::platform {

class PollingThread final {
public:
    using Pass = std::function<uint32_t(std::stop_token)>;

    PollingThread(std::string name, Pass pass);
    ~PollingThread();
    PollingThread(const PollingThread&) = delete;
    PollingThread& operator=(const PollingThread&) = delete;

    // The thread carries the name (its first 15 bytes) where the system shows thread names.
    void start();
    // Requests the stop without waiting (stop() joins); lets several threads wind down together.
    void requestStop();
    // Requests the stop and joins.
    void stop();
    // The next pass runs now: ends the current pause, or the one after the running pass. Any
    // thread.
    void wake();
    bool running() const { return m_thread.joinable() && !m_thread.get_stop_token().stop_requested(); }
    const std::string& name() const { return m_name; }

private:
    // Waits the nominal pause, or until woken or stopped; false when stopped.
    bool pause(uint32_t nominalMs, std::stop_token stop);

    std::string m_name;
    Pass m_pass;
    std::mutex m_wakeLock;
    std::condition_variable_any m_woken;
    bool m_wake = false; // under m_wakeLock
    std::jthread m_thread;
};

} // namespace vx::platform
