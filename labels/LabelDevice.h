#pragma once
// What the QR dialog and the label printer need to know about one camera, as plain values.
// The texts are byte strings in the system's ANSI code page, copied from the device record's
// fields (cloudId, password, ipAddress, serialNumber, deviceType) as they are.

#include <string>

namespace vx::labels {

struct LabelDevice {
    std::string cloudId;
    std::string password;
    std::string ipAddress;
    std::string serialNumber;
    std::string deviceType;
};

// Recorders (device type containing "NVR") have no QR code or label.
bool IsRecorder(const LabelDevice& device);

}  // namespace vx::labels
