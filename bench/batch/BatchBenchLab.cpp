#include "bench/batch/BatchBenchLab.h"

#include "sdk/netsdk/NetSdk.h"

#include <cstdio>
#include <cstdlib>

#include <chrono>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace vx::bench {

BatchBenchCore::BatchBenchCore(const std::string& name)
    : settingsDir(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid())))
{
    std::filesystem::create_directories(settingsDir);
    core = std::make_unique<vx::app::ToolCore>(port, state, settingsDir);
    port.rowUpdateHandler = [this](const vx::access::RowUpdate& u) { core->discovery().ApplyRowUpdate(u); };
    port.notificationHandler = [this](const vx::access::WindowNotification& n) { core->handleNotification(n); };
}

BatchBenchCore::~BatchBenchCore()
{
    core->stop();
    core.reset();
    std::error_code ignored;
    std::filesystem::remove_all(settingsDir, ignored);
}

bool BatchBenchCore::start() { return core->start() == 0; }

bool BatchBenchCore::fillTable(int cameras, double scale)
{
    using Clock = std::chrono::steady_clock;
    IP_NET_DVR_StartSearchIPC();
    const auto limit = Clock::now() + std::chrono::duration<double>(30 * scale + 10);
    while (IP_NET_DVR_GetSearchIPCCount() < cameras && Clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int count = IP_NET_DVR_GetSearchIPCCount();
    vx::access::DeviceList& working = core->access().working();
    working.clear();
    for (int i = 0; i < count; ++i) {
        SearchRecord found{};
        if (IP_NET_DVR_GetIPCInfoEx(i, &found, static_cast<int>(sizeof found)) == 0)
            if (DevicePtr device = core->table().CreateRecord(found))
                working.append(device);
    }
    IP_NET_DVR_StopSearchIPC();
    core->table().InsertFoundDevices(working, core->access().rows());
    for (int row = 0; row < core->table().RowCount(); ++row)
        core->table().SetTicked(row, true);
    return core->table().RowCount() == cameras;
}

} // namespace vx::bench
