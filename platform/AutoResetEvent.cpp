/*
 * Implements the auto-reset event as a mutex-guarded flag with a condition variable. set raises
 * the flag and wakes one waiter, and a successful wait clears the flag under the same lock, so
 * each set is consumed by one wait.
 */
#include "platform/AutoResetEvent.h"

#include "platform/Clock.h"
#include "platform/WaitProbe.h"

#include <chrono>

namespace vx::platform {

AutoResetEvent::AutoResetEvent(std::string name)
    : m_name(std::move(name))
{
}

void AutoResetEvent::set()
{
    {
        std::lock_guard guard(m_lock);
        m_signalled = true;
    }
    // Notifies after the lock is released, so the woken waiter need not block on it.
    m_changed.notify_one();
}

void AutoResetEvent::reset()
{
    std::lock_guard guard(m_lock);
    m_signalled = false;
}

bool AutoResetEvent::wait(uint32_t nominalTimeoutMs, std::stop_token stop)
{
    NoteWait(nominalTimeoutMs);
    std::unique_lock lock(m_lock);
    auto ready = [this] { return m_signalled; };
    bool got;
    if (nominalTimeoutMs == Infinite) {
        got = m_changed.wait(lock, stop, ready);
    } else {
        const auto deadline = std::chrono::steady_clock::now() + ToWallDuration(nominalTimeoutMs);
        got = m_changed.wait_until(lock, stop, deadline, ready);
    }
    if (got)
        m_signalled = false;
    return got;
}

} // namespace vx::platform
