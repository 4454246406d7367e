/*
 * Runs one thread that waits on epoll for registered descriptors, for an eventfd used to wake it,
 * and for a periodic tick. Each round calls the handlers of ready descriptors, then the tasks
 * other threads posted, then the tick callback when it is due. m_handlers has no lock and is read
 * by the loop thread, while the task list is guarded by m_taskLock so posts can come from any
 * thread.
 */
#include "sdk/netsdk/IoLoop.h"

#include <chrono>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vx::netsdk {

// Rounds up, so 0.3 ms still waits 1 ms instead of spinning with a zero timeout; a tick already
// due gives 0, a pure poll.
int WaitTimeoutMs(std::chrono::nanoseconds untilTick)
{
    if (untilTick <= std::chrono::nanoseconds::zero())
        return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(untilTick).count());
}

IoLoop::IoLoop()
{
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_epoll >= 0 && m_wake >= 0) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = m_wake;
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &event);
    }
}

IoLoop::~IoLoop()
{
    stop();
    if (m_wake >= 0)
        close(m_wake);
    if (m_epoll >= 0)
        close(m_epoll);
}

bool IoLoop::start(Task onTick, int tickWallMs)
{
    // exchange lets only one start proceed while the loop runs; a failed epoll or eventfd setup
    // refuses every start.
    if (m_epoll < 0 || m_wake < 0 || m_running.exchange(true))
        return false;
    m_onTick = std::move(onTick);
    // A tick interval of zero or less becomes 10 ms.
    m_tickWallMs = tickWallMs > 0 ? tickWallMs : 10;
    m_stopRequested = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void IoLoop::stop()
{
    if (!m_thread.joinable())
        return;
    m_stopRequested = true;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(m_wake, &one, sizeof one);
    // Asked from the loop's own thread (a task), the stop is only requested: the loop ends after
    // that task and the owner's stop from outside joins it. The thread is never detached.
    if (m_thread.get_id() == std::this_thread::get_id())
        return;
    m_thread.join();
    m_running = false;
    // Cleared only after the join, since the loop thread reads the handlers and tasks until it
    // ends.
    m_handlers.clear();
    std::lock_guard guard(m_taskLock);
    m_tasks.clear();
}

bool IoLoop::onLoopThread() const { return m_thread.get_id() == std::this_thread::get_id(); }

bool IoLoop::add(int fd, uint32_t events, Handler handler)
{
    epoll_event event{};
    event.events = events;
    event.data.fd = fd;
    if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) != 0)
        return false;
    // Held by shared_ptr so the copy taken in run keeps a handler alive when it removes itself.
    m_handlers[fd] = std::make_shared<Handler>(std::move(handler));
    return true;
}

bool IoLoop::modify(int fd, uint32_t events)
{
    epoll_event event{};
    event.events = events;
    event.data.fd = fd;
    return epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &event) == 0;
}

void IoLoop::remove(int fd)
{
    epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
    m_handlers.erase(fd);
}

bool IoLoop::post(Task task)
{
    if (!m_running || m_stopRequested)
        return false;
    {
        std::lock_guard guard(m_taskLock);
        m_tasks.push_back(std::move(task));
    }
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(m_wake, &one, sizeof one);
    return true;
}

void IoLoop::run()
{
    using Clock = std::chrono::steady_clock;
    auto nextTick = Clock::now();
    epoll_event events[256];
    std::vector<Task> tasks;
    while (!m_stopRequested) {
        const int count = epoll_wait(m_epoll, events, 256, WaitTimeoutMs(nextTick - Clock::now()));
        m_wakeUps.fetch_add(1, std::memory_order_relaxed);
        for (int i = 0; i < count && !m_stopRequested; ++i) {
            const int fd = events[i].data.fd;
            if (fd == m_wake) {
                uint64_t value = 0;
                // Reading resets the eventfd counter, so epoll stops reporting it until the next
                // write.
                [[maybe_unused]] ssize_t n = read(m_wake, &value, sizeof value);
                continue;
            }
            const auto found = m_handlers.find(fd);
            if (found == m_handlers.end())
                continue;
            const std::shared_ptr<Handler> handler = found->second; // survives its own removal
            (*handler)(events[i].events);
        }
        {
            std::lock_guard guard(m_taskLock);
            // Swapping keeps the lock short; tasks posted by these tasks run in the next round.
            tasks.swap(m_tasks);
        }
        for (Task& task : tasks)
            if (!m_stopRequested)
                task();
        tasks.clear();
        if (Clock::now() >= nextTick) {
            if (m_onTick && !m_stopRequested)
                m_onTick();
            m_ticks.fetch_add(1, std::memory_order_relaxed);
            // The next tick counts from the end of this one, so a late tick shifts later ticks
            // instead of bunching them.
            nextTick = Clock::now() + std::chrono::milliseconds(m_tickWallMs);
        }
    }
}

} // namespace vx::netsdk
