#include "video/GridDevices.h"

#include "access/RowUpdatePoster.h"
#include "discovery/TickedDevices.h"
#include "discovery/DeviceTable.h"
#include "video/GridLayout.h"

namespace vx::video {

std::vector<DevicePtr> CollectGridDevices(vx::discovery::DeviceTable& table, vx::access::DeviceList& working,
                                          const vx::access::RowUpdatePoster& rows)
{
    // Its result is not used: the grid walks the rows itself, after the flags are set. The grid
    // plays ONVIF devices too: their rows keep their texts.
    vx::discovery::CollectTickedDevices(table, working, rows, vx::discovery::OnvifRowText::Leave);
    std::vector<DevicePtr> devices;
    for (int row = 0; row < table.RowCount() && static_cast<int>(devices.size()) < MaxGridDevices; ++row) {
        if (!table.IsTicked(row))
            continue;
        DevicePtr device = table.RowDevice(row);
        if (!device || RecordText(*device, device->deviceType).find("NVR") != std::string::npos)
            continue;
        if (device->ipConflict.load() == 1)
            continue;
        devices.push_back(std::move(device));
    }
    return devices;
}

} // namespace vx::video
