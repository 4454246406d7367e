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
    std::lock_guard guard(m_state->lock);
    if (m_state->running || m_stop.stop_requested())
        return;
    m_state->running = true;
    m_state->done = false;
    m_thread = std::thread(&MessageThread::run, m_state, m_handler, m_stop.get_token());
}

bool MessageThread::post(uint32_t code, uintptr_t wParam, intptr_t lParam)
{
    {
        std::lock_guard guard(m_state->lock);
        if (!m_state->running || m_stop.stop_requested())
            return false;
        m_state->queue.push_back({code, wParam, lParam});
    }
    m_state->wake.notify_one();
    return true;
}

size_t MessageThread::pending() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->queue.size();
}

bool MessageThread::running() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->running && !m_state->done;
}

void MessageThread::run(std::shared_ptr<State> state, Handler handler, std::stop_token stop)
{
    for (;;) {
        ThreadMessage message;
        {
            std::unique_lock lock(state->lock);
            if (!state->wake.wait(lock, stop, [&] { return !state->queue.empty(); }))
                break;
            message = state->queue.front();
            state->queue.pop_front();
        }
        handler(message, stop);
    }
    {
        std::lock_guard guard(state->lock);
        state->done = true;
    }
    state->finished.notify_all();
}

bool MessageThread::stop(std::chrono::milliseconds wallTimeout)
{
    std::unique_lock lock(m_state->lock);
    if (!m_state->running)
        return true;
    m_stop.request_stop();
    m_state->queue.clear();
    const bool ended = m_state->finished.wait_for(lock, wallTimeout, [this] { return m_state->done; });
    m_state->running = false;
    lock.unlock();
    if (m_thread.joinable()) {
        if (ended)
            m_thread.join();
        else
            m_thread.detach();
    }
    return ended;
}

} // namespace vx::platform
