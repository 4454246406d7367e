/*
 * Builds a ToolCore on a headless port with a settings folder in the temp directory, named per
 * process ID, and routes the port's row updates and notifications into the core.
 */
#include "bench/batch/BatchBenchLab.h"

#include "bench/batch/BenchLabTable.h"

#include <unistd.h>

namespace vx::bench {

BatchBenchCore::BatchBenchCore(const std::string& name)
    : settingsDir(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid())))
{
    std::filesystem::create_directories(settingsDir);
    core = std::make_unique<vx::core::ToolCore>(port, state, settingsDir);
    // Both handlers capture this and reach through core, so they may only fire while core is set.
    port.rowUpdateHandler = [this](const vx::access::RowUpdate& u) { core->discovery().ApplyRowUpdate(u); };
    port.notificationHandler = [this](const vx::access::WindowNotification& n) { core->handleNotification(n); };
}

BatchBenchCore::~BatchBenchCore()
{
    core->stop();
    core.reset();
    std::error_code ignored;
    // The error-code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(settingsDir, ignored);
}

bool BatchBenchCore::start() { return core->start() == 0; }

bool BatchBenchCore::fillTable(int cameras, double scale) { return FillTickedTable(*core, cameras, scale); }

} // namespace vx::bench
