/*
 * Turns the ticked rows of the device table into the devices a command will work on.
 * CollectTickedSelection resets each ticked device's per-command state, keeps ONVIF devices out,
 * drops devices with an address conflict and fills the shared working list. It then sorts every
 * other ticked device into unsupported or conflicted. CollectTickedDevices returns only the chosen
 * list.
 */
#include "discovery/TickedDevices.h"

#include "access/RowUpdatePoster.h"
#include "discovery/DeviceTable.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <algorithm>

namespace vx::discovery {

int TickedRowCount(const vx::discovery::DeviceTable& table)
{
    int ticked = 0;
    // A ticked row is counted even when it has no device.
    for (int row = 0; row < table.RowCount(); ++row)
        ticked += table.IsTicked(row) ? 1 : 0;
    return ticked;
}

bool SkipForAddressConflict(const vx::discovery::DeviceTable& table, const DevicePtr& device,
                            const vx::access::RowUpdatePoster& rows)
{
    // A device already marked is skipped without a second status report; the table is asked only
    // while the flag is not 1.
    if (device->ipConflict.load() == 1)
        return true;
    if (!table.HasIpConflict(device.get()))
        return false;
    device->ipConflict.store(1);
    rows.reportStatus(device, vx::res::LoadText(ids::IpConflict));
    return true;
}

std::vector<DevicePtr> CollectTickedDevices(vx::discovery::DeviceTable& table, vx::access::DeviceList& working,
                                            const vx::access::RowUpdatePoster& rows, OnvifRowText onvifText)
{
    return CollectTickedSelection(table, working, rows, onvifText).devices;
}

TickedSelection CollectTickedSelection(vx::discovery::DeviceTable& table, vx::access::DeviceList& working,
                                       const vx::access::RowUpdatePoster& rows, OnvifRowText onvifText)
{
    // The working list is rebuilt from scratch on every call.
    working.clear();
    for (int row = 0; row < table.RowCount(); ++row) {
        const DevicePtr device = table.RowDevice(row);
        if (!table.IsTicked(row) || !device)
            continue;
        // Not the clock-setting result: a time synchronisation leaves the controls enabled and
        // may still be waiting for it; the command resets it when it starts.
        device->restoreState.store(WaitOutcome::Pending);
        device->uploadOk.store(0);
        // ONVIF devices never enter the working list; their row text is set only when the caller
        // asks for NotSupported.
        if (device->transport == Transport::Onvif) {
            if (onvifText == OnvifRowText::NotSupported)
                rows.reportStatus(device, vx::res::LoadText(ids::AllNetworkUnsupported));
        } else if (!SkipForAddressConflict(table, device, rows))
            working.append(device);
    }
    table.MarkConflictPeers(working, rows);
    TickedSelection chosen;
    // The snapshot is taken after MarkConflictPeers, so the chosen list is the working list as
    // that call left it.
    chosen.devices = working.snapshot();
    for (int row = 0; row < table.RowCount(); ++row) {
        const DevicePtr device = table.RowDevice(row);
        if (device && table.IsTicked(row) &&
            std::find(chosen.devices.begin(), chosen.devices.end(), device) == chosen.devices.end())
            (device->transport == Transport::Onvif ? chosen.unsupported : chosen.conflicted).push_back(device);
    }
    return chosen;
}

} // namespace vx::discovery
