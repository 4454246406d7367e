#pragma once
// The version watcher: every 100 ms, over a copy of the version-request queue, it sends each
// request not yet sent (IP_NET_DVR_SystemControl 1012, retried while the SDK refuses) and
// ends requests older than 80 s, passing them to the event thread as not answered.

#include <stop_token>
#include <thread>

namespace vx::access {

class DeviceAccess;

class VersionWatcher final {
public:
    static constexpr unsigned PassPauseMs = 100;

    explicit VersionWatcher(DeviceAccess& access);
    ~VersionWatcher();
    void start();
    void stop();
    void pass();

private:
    void run(std::stop_token stop);

    DeviceAccess& m_access;
    std::jthread m_thread;
};

} // namespace vx::access
