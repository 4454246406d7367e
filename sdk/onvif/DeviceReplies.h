#pragma once
// Reading the device-management responses: each function takes the element inside the SOAP
// Body and returns the struct, or UnexpectedReply when the element is not the operation's
// response or lacks a required element. Optional elements a device leaves out keep their defaults.

#include "sdk/onvif/OnvifError.h"
#include "sdk/onvif/OnvifTypes.h"

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace vx::onvif {

OnvifResult<SystemDateTime> ReadSystemDateAndTime(pugi::xml_node response);
OnvifResult<Capabilities> ReadCapabilities(pugi::xml_node response);
OnvifResult<ServiceDirectory> ReadServices(pugi::xml_node response);
OnvifResult<DeviceInformation> ReadDeviceInformation(pugi::xml_node response);
OnvifResult<std::vector<NetworkInterface>> ReadNetworkInterfaces(pugi::xml_node response);
OnvifResult<NetworkGateway> ReadNetworkDefaultGateway(pugi::xml_node response);
// RebootNeeded.
OnvifResult<bool> ReadSetNetworkInterfaces(pugi::xml_node response);
// The device's message ("Rebooting in 30 seconds").
OnvifResult<std::string> ReadSystemReboot(pugi::xml_node response);
OnvifResult<FirmwareUpgradeTicket> ReadStartFirmwareUpgrade(pugi::xml_node response);
// Operations whose response carries nothing: Ok when `response` is tds:<operation>Response.
OnvifError ReadEmptyResponse(pugi::xml_node response, const char* operation);

} // namespace vx::onvif
