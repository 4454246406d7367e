#pragma once
// A SOAP 1.2 Fault element read into an OnvifError: Code/Value, the chain of Subcode/Value
// (ONVIF puts its reason there, e.g. ter:NotAuthorized, ter:InvalidArgVal/ter:NoProfile) and
// the first Reason/Text.

#include "sdk/onvif/OnvifError.h"

#include <pugixml.hpp>

namespace vx::onvif {

OnvifError ReadSoapFault(pugi::xml_node fault);

} // namespace vx::onvif
