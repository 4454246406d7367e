#pragma once
// The account an ONVIF device is reached with: the one its record holds (the identity read
// found it: the settings' default account, or the runner's per-device credentials).

#include "device/DeviceRecord.h"
#include "sdk/onvif/Credentials.h"

namespace vx::batch {

inline vx::onvif::Credentials OnvifAccountOf(const DeviceRecord& device)
{
    return {RecordText(device, device.userName), RecordText(device, device.password)};
}

} // namespace vx::batch
