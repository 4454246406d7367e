/*
 * Copies a device record's cloud id, password, address, serial number and type, each through
 * RecordText, into a label device.
 */
#include "core/DeviceLabels.h"

namespace vx::core {

vx::labels::LabelDevice LabelDeviceOf(const DeviceRecord& device)
{
    return {RecordText(device, device.cloudId), RecordText(device, device.password),
            RecordText(device, device.ipAddress), RecordText(device, device.serialNumber),
            RecordText(device, device.deviceType)};
}

} // namespace vx::core
