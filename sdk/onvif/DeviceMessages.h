#pragma once
// The request bodies of the device-management operations (service
// http://www.onvif.org/ver10/device/wsdl) and their SOAP actions. Each is the element that goes
// into the SOAP Body; BuildEnvelope declares the tds and tt prefixes they use.

#include "sdk/onvif/OnvifError.h"
#include "sdk/onvif/OnvifTypes.h"

#include <optional>
#include <string>

namespace vx::onvif {

struct DeviceRequest {
    std::string action; // the SOAP action URI: device namespace + "/" + operation
    std::string body;
};

DeviceRequest GetSystemDateAndTimeRequest();
DeviceRequest GetCapabilitiesRequest();
DeviceRequest GetServicesRequest(bool includeCapability);
DeviceRequest GetDeviceInformationRequest();
DeviceRequest GetNetworkInterfacesRequest();
DeviceRequest GetNetworkDefaultGatewayRequest();
// InvalidArgument when the address is no dotted IPv4 or the prefix lies outside 1..32.
OnvifResult<DeviceRequest> SetNetworkInterfacesRequest(const std::string& interfaceToken, const Ipv4Address& address);
OnvifResult<DeviceRequest> SetNetworkDefaultGatewayRequest(const std::string& ipv4Gateway);
// Manual time, given in UTC; the time zone is left out so the device keeps its own.
OnvifResult<DeviceRequest> SetSystemDateAndTimeRequest(const UtcDateTime& utc, bool daylightSavings);
// Manual time with the device's time zone too (a POSIX TZ text such as "CST-8"); without a UTC
// time only the zone is set. InvalidArgument for an empty or over-long zone or a bad date.
OnvifResult<DeviceRequest> SetSystemDateAndTimeRequest(const std::optional<UtcDateTime>& utc, bool daylightSavings,
                                                       const std::string& timeZone);
DeviceRequest SystemRebootRequest();
DeviceRequest SetSystemFactoryDefaultRequest(FactoryDefault kind);
DeviceRequest StartFirmwareUpgradeRequest();

} // namespace vx::onvif
