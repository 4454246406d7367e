/*
 * Copies a record's cloud ID, password, address, serial number and type, each read through
 * RecordText, into a label device.
 */
#include "app/DeviceLabels.h"

namespace vx::app {

vx::labels::LabelDevice LabelDeviceOf(const DeviceRecord& device)
{
    return {RecordText(device, device.cloudId), RecordText(device, device.password),
            RecordText(device, device.ipAddress), RecordText(device, device.serialNumber),
            RecordText(device, device.deviceType)};
}

} // namespace vx::app
