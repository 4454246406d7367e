#pragma once
// The text overlays of a camera over either media service: GetOSDs, GetOSDOptions, SetOSD,
// CreateOSD, DeleteOSD. The title overlay shows the camera's title (the SDK's overlay title
// too); a clock overlay is always there; two more text overlays may be created. A text longer
// than OsdMaxCharacters is stored cut to that many characters, and the call still succeeds:
// only a read-back shows it.

#include "camsim/OnvifDeviceService.h"

#include <optional>
#include <string>

class TiXmlElement;

namespace vx::camsim {

// The answer to an overlay action in the service whose prefix is given (trt or tr2); nothing
// for any other action.
std::optional<OnvifReply> AnswerOsdCall(VirtualCamera& camera, const std::string& action, const TiXmlElement* call,
                                        const char* prefix);

} // namespace vx::camsim
