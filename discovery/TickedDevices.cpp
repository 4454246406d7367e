#include "discovery/TickedDevices.h"

#include "access/RowUpdatePoster.h"
#include "discovery/DeviceTable.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

namespace vx::discovery {

int TickedRowCount(const vx::discovery::DeviceTable& table)
{
    int ticked = 0;
    for (int row = 0; row < table.RowCount(); ++row)
        ticked += table.IsTicked(row) ? 1 : 0;
    return ticked;
}

bool SkipForAddressConflict(const vx::discovery::DeviceTable& table, int row, const DevicePtr& device,
                            const vx::access::RowUpdatePoster& rows)
{
    const QString conflict = vx::res::LoadText(ids::IpConflict);
    if (table.GetCellText(row, vx::access::StatusColumn) == conflict)
        return true;
    if (!table.HasIpConflict(device.get()))
        return false;
    device->ipConflict.store(1);
    rows.reportStatus(device, conflict);
    return true;
}

std::vector<DevicePtr> CollectTickedDevices(vx::discovery::DeviceTable& table, vx::access::DeviceList& working,
                                            const vx::access::RowUpdatePoster& rows)
{
    working.clear();
    for (int row = 0; row < table.RowCount(); ++row) {
        const DevicePtr device = table.RowDevice(row);
        if (!table.IsTicked(row) || !device)
            continue;
        // Not the clock-setting result: a time synchronisation leaves the controls enabled and
        // may still be waiting for it; the command resets it when it starts.
        device->restoreState.store(WaitOutcome::Pending);
        device->uploadOk.store(0);
        if (!SkipForAddressConflict(table, row, device, rows))
            working.append(device);
    }
    table.MarkConflictPeers(working, rows);
    return working.snapshot();
}

} // namespace vx::discovery
