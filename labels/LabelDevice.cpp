/*
 * Classifies a device as a recorder by a case-sensitive substring test on its type.
 */
#include "labels/LabelDevice.h"

namespace vx::labels {

bool IsRecorder(const LabelDevice& device)
{
    return device.deviceType.find("NVR") != std::string::npos;
}

}  // namespace vx::labels
