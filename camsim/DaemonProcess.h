#pragma once
// The camsim daemon as a child process, for tests and benchmarks that want the simulator outside
// their own process (so that what they measure or break is only their own). The program is the
// one of this build tree, <build>/bin/camsim, unless another one is named.

#include <string>
#include <sys/types.h>
#include <vector>

namespace vx::camsim {

class DaemonProcess final {
public:
    // Starts the daemon with these arguments and returns once it has printed its first line
    // ("ready HOST:PORT" when it serves), has ended without one, or firstLineWallMs has passed.
    // `program` is another camsim than the build tree's (an installed one).
    explicit DaemonProcess(const std::vector<std::string>& args, int firstLineWallMs = 30000,
                           const std::string& program = {});
    // A daemon still running is killed.
    ~DaemonProcess();
    DaemonProcess(const DaemonProcess&) = delete;
    DaemonProcess& operator=(const DaemonProcess&) = delete;

    const std::string& firstLine() const { return m_firstLine; }
    // HOST:PORT of a line the daemon printed after "ready" ("web", "onvif"); empty when none.
    std::string announced(const std::string& key) const;
    // The process id, -1 when it never started.
    pid_t pid() const { return m_pid; }
    // HOST:PORT of the lab the daemon serves; empty when it did not say "ready".
    std::string address() const;
    void signal(int number);
    // The exit status once the process has ended within the wall time (128 when a signal ended
    // it), -1 while it still runs or when it never started.
    int waitExit(int wallMs);
    // Asks the daemon to end (SIGTERM) and waits for it; kills it when it has not ended in time.
    void stop(int wallMs = 10000);

private:
    pid_t m_pid = -1;
    bool m_exited = false;
    int m_exitStatus = -1;
    std::string m_firstLine;
    std::string m_announcements; // the lines after "ready", as printed in the same write
};

} // namespace vx::camsim
