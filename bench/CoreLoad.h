#pragma once
// A second process that keeps one core busy while a benchmark measures, so that the figure of
// a loaded machine is taken on purpose rather than by chance. The child spins on the clock
// and ends by itself at its deadline; stop() ends it sooner and reaps it.

#include <chrono>
#include <csignal>
#include <ctime>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vx::bench {

class CoreLoad final {
public:
    // Starts the spinning child for at most `seconds`; false when it could not be started.
    bool start(int seconds)
    {
        stop();
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const time_t deadline = now.tv_sec + seconds;
        m_child = ::fork();
        if (m_child == 0) {
            // Only async-signal-safe calls here: the parent has threads.
            timespec t{};
            do
                ::clock_gettime(CLOCK_MONOTONIC, &t);
            while (t.tv_sec < deadline);
            ::_exit(0);
        }
        return m_child > 0;
    }
    void stop()
    {
        if (m_child <= 0)
            return;
        ::kill(m_child, SIGKILL);
        int status = 0;
        ::waitpid(m_child, &status, 0);
        m_child = -1;
    }
    ~CoreLoad() { stop(); }
    CoreLoad() = default;
    CoreLoad(const CoreLoad&) = delete;
    CoreLoad& operator=(const CoreLoad&) = delete;

private:
    pid_t m_child = -1;
};

} // namespace vx::bench
