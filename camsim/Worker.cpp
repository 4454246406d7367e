/*
 * Runs posted jobs one at a time, in posting order, on its own thread. stop() sets the flag, drops
 * the queued jobs and joins.
 */
#include "camsim/Worker.h"

namespace vx::camsim {

Worker::Worker() : m_thread([this] { run(); }) {}

Worker::~Worker() { stop(); }

bool Worker::post(std::function<void()> job)
{
    {
        std::lock_guard guard(m_lock);
        if (m_stopping)
            return false;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

void Worker::stop()
{
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    // Called from inside a job, stop() skips joining its own thread.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void Worker::run()
{
    std::unique_lock lock(m_lock);
    while (true) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_stopping)
            return;
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // The lock is released while the job runs, so post() from inside a job cannot deadlock.
        lock.unlock();
        job();
        lock.lock();
    }
}

} // namespace vx::camsim
