/*
 * Runs a handler on its own thread for each posted message, in posting order. post() appends to
 * m_queue under m_lock and notifies m_wake, and run() takes the front message under the lock but
 * calls the handler with the lock released. Once stop() has run, post() refuses messages and
 * start() does nothing.
 */
#include "platform/MessageThread.h"

namespace vx::platform {

MessageThread::MessageThread(std::string name, Handler handler)
    : m_name(std::move(name))
    , m_handler(std::move(handler))
{
}

MessageThread::~MessageThread()
{
    stop();
}

void MessageThread::start()
{
    std::lock_guard guard(m_lock);
    // The stop source is never reset, so a thread that was stopped cannot be started again.
    if (m_running || m_stop.stop_requested())
        return;
    m_running = true;
    m_thread = std::thread(&MessageThread::run, this, m_stop.get_token());
}

bool MessageThread::post(uint32_t code, uintptr_t wParam, intptr_t lParam, std::any payload)
{
    {
        std::lock_guard guard(m_lock);
        if (!m_running || m_stop.stop_requested())
            return false;
        m_queue.push_back({code, wParam, lParam, std::move(payload)});
    }
    m_wake.notify_one();
    return true;
}

size_t MessageThread::pending() const
{
    std::lock_guard guard(m_lock);
    return m_queue.size();
}

bool MessageThread::running() const
{
    std::lock_guard guard(m_lock);
    return m_running && !m_stop.stop_requested();
}

void MessageThread::run(std::stop_token stop)
{
    for (;;) {
        ThreadMessage message;
        {
            std::unique_lock lock(m_lock);
            // stop() empties the queue under the lock and post() then refuses, so after a stop the
            // predicate stays false and the wait returns false.
            if (!m_wake.wait(lock, stop, [&] { return !m_queue.empty(); }))
                return;
            message = std::move(m_queue.front());
            m_queue.pop_front();
        }
        m_handler(message, stop);
    }
}

void MessageThread::stop()
{
    std::deque<ThreadMessage> dropped;
    {
        std::lock_guard guard(m_lock);
        m_stop.request_stop();
        // Payloads leave the queue here but are destroyed at the end of stop(), with m_lock no
        // longer held.
        dropped.swap(m_queue);
    }
    // condition_variable_any wakes on the stop request by itself; the join follows.
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard guard(m_lock);
    m_running = false;
}

} // namespace vx::platform
