#pragma once
// What the QR code dialog and the label printing take of a device: its texts as they are now.

#include "device/DeviceRecord.h"
#include "labels/LabelDevice.h"

namespace vx::core {

vx::labels::LabelDevice LabelDeviceOf(const DeviceRecord& device);

} // namespace vx::core
