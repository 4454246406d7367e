/*
 * Runs one SDK device search, polls every 5 ms until it reports `cameras` results or a time limit
 * passes, turns each result into a record in the core's working list, inserts those as table rows
 * and ticks every row.
 */
#include "bench/batch/BenchLabTable.h"

#include "core/ToolCore.h"
#include "sdk/netsdk/NetSdk.h"

#include <chrono>
#include <thread>

namespace vx::bench {

bool FillTickedTable(vx::core::ToolCore& core, int cameras, double scale)
{
    using Clock = std::chrono::steady_clock;
    IP_NET_DVR_StartSearchIPC();
    // The wait grows with the time scale: at 0.25 it is 30 × 0.25 + 10 = 17.5 s.
    const auto limit = Clock::now() + std::chrono::duration<double>(30 * scale + 10);
    while (IP_NET_DVR_GetSearchIPCCount() < cameras && Clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int count = IP_NET_DVR_GetSearchIPCCount();
    vx::access::DeviceList& working = core.access().working();
    // Cleared first so that only this search's results are inserted.
    working.clear();
    for (int i = 0; i < count; ++i) {
        SearchRecord found{};
        // A result the SDK does not return, or one that yields no record, is skipped, so there can
        // be fewer rows than search results.
        if (IP_NET_DVR_GetIPCInfoEx(i, &found, static_cast<int>(sizeof found)) == 0)
            if (DevicePtr device = core.table().CreateRecord(found))
                working.append(device);
    }
    IP_NET_DVR_StopSearchIPC();
    core.table().InsertFoundDevices(working, core.access().rows());
    for (int row = 0; row < core.table().RowCount(); ++row)
        core.table().SetTicked(row, true);
    // Equality, not at least: a search that finds more devices than asked for also returns false.
    return core.table().RowCount() == cameras;
}

} // namespace vx::bench
