#pragma once
// The device service's settings calls beside the network and clock ones: NTP servers and the
// camera's account (GetNTP, SetNTP, GetUsers, SetUsers).

#include "camsim/OnvifDeviceService.h"

#include <optional>
#include <string>

class TiXmlElement;

namespace vx::camsim {

// The answer to one of these actions; nothing for any other action.
std::optional<OnvifReply> AnswerDeviceSettingsCall(VirtualCamera& camera, const std::string& action,
                                                   const TiXmlElement* call);

} // namespace vx::camsim
