#pragma once
// One epoll thread that serves many sockets: readiness handlers, tasks posted from other
// threads, and a periodic tick for timers. Used by the SDK for all its sessions and its
// discovery sockets, and by the simulator for a whole fleet, so that hundreds of connections
// cost no thread each. Handlers and tasks run on the loop thread only.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vx::netsdk {

// The epoll timeout for a tick that is `untilTick` away: whole milliseconds rounded up, so the
// loop sleeps until the tick instead of polling with 0 for the fraction of a millisecond left.
int WaitTimeoutMs(std::chrono::nanoseconds untilTick);

class IoLoop final {
public:
    using Handler = std::function<void(uint32_t events)>;
    using Task = std::function<void()>;

    IoLoop();
    ~IoLoop();
    IoLoop(const IoLoop&) = delete;
    IoLoop& operator=(const IoLoop&) = delete;

    // Starts the thread; onTick runs about every tickWallMs of wall time.
    bool start(Task onTick, int tickWallMs);
    // Stops and joins the thread; pending tasks are dropped. Not from the loop thread.
    void stop();
    bool onLoopThread() const;

    // Loop thread only. events are EPOLLIN/EPOLLOUT bits.
    bool add(int fd, uint32_t events, Handler handler);
    bool modify(int fd, uint32_t events);
    void remove(int fd);

    // Any thread. False when the loop is not running (the task is dropped).
    bool post(Task task);
    // Times the thread has come back from waiting, and ticks run; an idle loop wakes about once
    // per tick.
    uint64_t wakeUps() const { return m_wakeUps; }
    uint64_t ticks() const { return m_ticks; }

private:
    void run();

    int m_epoll = -1;
    int m_wake = -1;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<uint64_t> m_wakeUps{0};
    std::atomic<uint64_t> m_ticks{0};
    Task m_onTick;
    int m_tickWallMs = 10;
    std::unordered_map<int, std::shared_ptr<Handler>> m_handlers;
    std::mutex m_taskLock;
    std::vector<Task> m_tasks;
};

} // namespace vx::netsdk
