#pragma once
// The devices a batch command runs over: every ticked row's device in row order, without the
// devices in an address conflict. The working list is refilled with them (the cloud-ID and
// title replies of later logins look there), and the command takes its own copy, so a command
// started while another still runs never changes the list the first one walks.
//
// Thread: the UI thread (it reads the rows).

#include "access/DeviceList.h"

#include <vector>

namespace vx::access {
class RowUpdatePoster;
}
namespace vx::discovery {
class DeviceTable;
}

namespace vx::discovery {

// The number of ticked rows.
int TickedRowCount(const vx::discovery::DeviceTable& table);

// True when the ticked row's device must sit out a command for an address conflict: it is
// flagged for one already (its row shows "IP地址冲突", even if the conflict has gone since), or
// another row holds its address with another serial number, in which case the device is
// flagged and its row shows "IP地址冲突" now.
bool SkipForAddressConflict(const vx::discovery::DeviceTable& table, const DevicePtr& device,
                            const vx::access::RowUpdatePoster& rows);

// What a ticked ONVIF device's row says when the selection is taken: "不支持" for a command
// that leaves it out; nothing for one that serves it (it writes its own texts) or plays it.
enum class OnvifRowText { NotSupported, Leave };

// Resets each ticked device's restore and upload results (the time synchronisation resets its
// own when it starts). A row whose status reads
// "IP地址冲突" is skipped; a device whose address another row holds with another serial number
// is flagged, shows "IP地址冲突" and is skipped; then the conflict peers of flagged devices
// leave the list too.
std::vector<DevicePtr> CollectTickedDevices(vx::discovery::DeviceTable& table, vx::access::DeviceList& working,
                                            const vx::access::RowUpdatePoster& rows,
                                            OnvifRowText onvifText = OnvifRowText::NotSupported);

// The same, with the ticked devices left out for a conflict named (a command's outcomes
// include them, skipped). ONVIF devices are set apart and show "不支持": a command over this
// selection serves them by its own ONVIF path (the configuration run's carried sections, the
// maintenance commands ONVIF carries) or leaves them out as not supported.
struct TickedSelection {
    std::vector<DevicePtr> devices;     // in row order
    std::vector<DevicePtr> conflicted;  // ticked, left out for an address conflict
    std::vector<DevicePtr> unsupported; // ticked ONVIF devices: served by the command's ONVIF path, if it has one
};
TickedSelection CollectTickedSelection(vx::discovery::DeviceTable& table, vx::access::DeviceList& working,
                                       const vx::access::RowUpdatePoster& rows,
                                       OnvifRowText onvifText = OnvifRowText::NotSupported);

} // namespace vx::discovery
