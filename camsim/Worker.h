#pragma once
// One background thread for the simulator's slow work (encoding a camera's video loop,
// checking a firmware package), so that the I/O loop that serves the whole fleet never waits
// for it. Jobs run in order; stop() drops the jobs not yet started and joins.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vx::camsim {

class Worker final {
public:
    Worker();
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // False once stopped (the job is dropped).
    bool post(std::function<void()> job);
    void stop();

private:
    void run();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace vx::camsim
