#pragma once
// What the batch benchmarks share: the tool's core on a headless port (against the lab of
// bench/ScaledLabBench.h), its rows filled from one SDK search.

#include "access/HeadlessWindowPort.h"
#include "access/WindowState.h"
#include "core/ToolCore.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace vx::bench {

class BatchBenchCore final {
public:
    // `name` keeps the settings folder apart from other benchmarks.
    explicit BatchBenchCore(const std::string& name);
    ~BatchBenchCore();

    // IP_NET_DVR_Init and the core's threads; false when the SDK did not start.
    bool start();
    // One search of the SDK, every result a row (no logins), every row ticked. False when
    // fewer than `cameras` were found within the limit.
    bool fillTable(int cameras, double scale);

    vx::access::HeadlessWindowPort port;
    vx::access::WindowState state;
    std::filesystem::path settingsDir;
    std::unique_ptr<vx::core::ToolCore> core;
};

} // namespace vx::bench
