/*
 * Drives the pass function on a jthread in a loop, pausing between passes on a condition variable
 * that wake() signals and the stop token interrupts. m_wake stays set until the next pause
 * consumes it, so a wake during a pass skips that pass's pause.
 */
#include "platform/PollingThread.h"

#include "platform/Clock.h"
#include "platform/WaitProbe.h"

#ifdef __linux__
#include <pthread.h>
#endif

namespace vx::platform {

PollingThread::PollingThread(std::string name, Pass pass)
    : m_name(std::move(name))
    , m_pass(std::move(pass))
{
}

PollingThread::~PollingThread()
{
    stop();
}

void PollingThread::start()
{
    if (m_thread.joinable())
        return;
    m_thread = std::jthread([this](std::stop_token stop) {
#ifdef __linux__
        // Linux limits thread names to 16 bytes including the terminator.
        pthread_setname_np(pthread_self(), m_name.substr(0, 15).c_str());
#endif
        while (!stop.stop_requested()) {
            const uint32_t pauseMs = m_pass(stop);
            if (!pause(pauseMs, stop))
                break;
        }
    });
}

bool PollingThread::pause(uint32_t nominalMs, std::stop_token stop)
{
    NoteWait(nominalMs);
    const auto deadline = std::chrono::steady_clock::now() + ToWallDuration(nominalMs);
    std::unique_lock lock(m_wakeLock);
    m_woken.wait_until(lock, stop, deadline, [this] { return m_wake; });
    // The flag is cleared however the pause ended (timeout, wake or stop), so one wake() ends
    // exactly one pause.
    m_wake = false;
    return !stop.stop_requested();
}

void PollingThread::wake()
{
    {
        std::lock_guard guard(m_wakeLock);
        m_wake = true;
    }
    m_woken.notify_all();
}

void PollingThread::requestStop()
{
    if (m_thread.joinable())
        m_thread.request_stop();
}

void PollingThread::stop()
{
    if (!m_thread.joinable())
        return;
    m_thread.request_stop();
    m_thread.join();
}

} // namespace vx::platform
