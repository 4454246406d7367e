/*
 * Builds the SOAP action and body of each device-management request as plain strings. Every
 * builder goes through request(), which pairs the operation's action URI with its body; operations
 * without parameters use emptyRequest(). Builders that take caller input check it first and return
 * an InvalidArgument error, with no request, at the first bad argument. Free text such as tokens
 * and time zones is XML-escaped, while addresses go in as given once ParseIpv4 has accepted them.
 */
#include "sdk/onvif/DeviceMessages.h"

#include "platform/NetGuard.h"
#include "sdk/onvif/OnvifNamespaces.h"
#include "sdk/onvif/XmlEscape.h"

namespace vx::onvif {
namespace {

DeviceRequest request(const char* operation, std::string body)
{
    // The action is the device namespace, a slash and the operation, e.g. ns::Device +
    // "/GetDeviceInformation".
    return DeviceRequest{std::string(ns::Device) + "/" + operation, std::move(body)};
}

// An operation without parameters: <tds:Name/>.
DeviceRequest emptyRequest(const char* operation)
{
    return request(operation, std::string("<tds:") + operation + "/>");
}

bool validIpv4(const std::string& text)
{
    // Only the yes/no answer of ParseIpv4 matters; the parsed value is dropped.
    uint32_t address = 0;
    return platform::ParseIpv4(text, address);
}

template <class T>
OnvifResult<T> invalid(std::string message)
{
    // The value is left default-constructed; only the error carries meaning.
    OnvifResult<T> result;
    result.error = MakeError(OnvifStatus::InvalidArgument, std::move(message));
    return result;
}

std::string element(const char* name, const std::string& text)
{
    // Inserts text verbatim, so callers escape it first wherever it may hold markup.
    return std::string("<") + name + ">" + text + "</" + name + ">";
}

} // namespace

DeviceRequest GetSystemDateAndTimeRequest() { return emptyRequest("GetSystemDateAndTime"); }

DeviceRequest GetCapabilitiesRequest()
{
    return request("GetCapabilities", "<tds:GetCapabilities><tds:Category>All</tds:Category></tds:GetCapabilities>");
}

DeviceRequest GetServicesRequest(bool includeCapability)
{
    return request("GetServices", "<tds:GetServices>" +
                                      element("tds:IncludeCapability", includeCapability ? "true" : "false") +
                                      "</tds:GetServices>");
}

DeviceRequest GetDeviceInformationRequest() { return emptyRequest("GetDeviceInformation"); }
DeviceRequest GetNetworkInterfacesRequest() { return emptyRequest("GetNetworkInterfaces"); }
DeviceRequest GetNetworkDefaultGatewayRequest() { return emptyRequest("GetNetworkDefaultGateway"); }

OnvifResult<DeviceRequest> SetNetworkInterfacesRequest(const std::string& interfaceToken, const Ipv4Address& address)
{
    if (interfaceToken.empty())
        return invalid<DeviceRequest>("no network interface token");
    if (!validIpv4(address.address))
        return invalid<DeviceRequest>("not an IPv4 address: " + address.address);
    // Checked after the address, so a bad address is reported before a bad prefix; 24 passes, 0
    // and 33 fail.
    if (address.prefixLength < 1 || address.prefixLength > 32)
        return invalid<DeviceRequest>("prefix length outside 1..32: " + std::to_string(address.prefixLength));
    // A manual address with DHCP off; everything else on the interface stays as it is.
    std::string body = "<tds:SetNetworkInterfaces>";
    body += element("tds:InterfaceToken", XmlEscape(interfaceToken));
    // Both the interface and its IPv4 stack are sent as enabled.
    body += "<tds:NetworkInterface><tt:Enabled>true</tt:Enabled><tt:IPv4><tt:Enabled>true</tt:Enabled>";
    body += "<tt:Manual>" + element("tt:Address", address.address) +
            element("tt:PrefixLength", std::to_string(address.prefixLength)) + "</tt:Manual>";
    body += "<tt:DHCP>false</tt:DHCP></tt:IPv4></tds:NetworkInterface></tds:SetNetworkInterfaces>";
    // The empty braces give a default, ok error ahead of the request.
    return {{}, request("SetNetworkInterfaces", std::move(body))};
}

OnvifResult<DeviceRequest> SetNetworkDefaultGatewayRequest(const std::string& ipv4Gateway)
{
    if (!validIpv4(ipv4Gateway))
        return invalid<DeviceRequest>("not an IPv4 address: " + ipv4Gateway);
    return {{}, request("SetNetworkDefaultGateway", "<tds:SetNetworkDefaultGateway>" +
                                                        element("tds:IPv4Address", ipv4Gateway) +
                                                        "</tds:SetNetworkDefaultGateway>")};
}

OnvifResult<DeviceRequest> SetSystemDateAndTimeRequest(const UtcDateTime& utc, bool daylightSavings)
{
    // Forwards an empty zone, which the full overload accepts because a time is present;
    // tds:TimeZone is then left out of the body.
    return SetSystemDateAndTimeRequest(std::optional<UtcDateTime>(utc), daylightSavings, {});
}

OnvifResult<DeviceRequest> SetSystemDateAndTimeRequest(const std::optional<UtcDateTime>& utc, bool daylightSavings,
                                                       const std::string& timeZone)
{
    // ToSystemTime serves here only as a validity check of the date fields.
    if (utc && !ToSystemTime(*utc))
        return invalid<DeviceRequest>("not a valid UTC date and time");
    if (!utc && timeZone.empty())
        return invalid<DeviceRequest>("neither a time nor a time zone to set");
    // size() counts bytes of the unescaped text, so escaping can make the element longer than 64.
    if (timeZone.size() > 64)
        return invalid<DeviceRequest>("time zone text longer than 64 characters");
    std::string body = "<tds:SetSystemDateAndTime><tds:DateTimeType>Manual</tds:DateTimeType>";
    body += element("tds:DaylightSavings", daylightSavings ? "true" : "false");
    if (!timeZone.empty())
        body += "<tds:TimeZone>" + element("tt:TZ", XmlEscape(timeZone)) + "</tds:TimeZone>";
    // Fields go out as plain decimal without padding, so hour 7 becomes <tt:Hour>7</tt:Hour>; Time
    // precedes Date inside UTCDateTime.
    if (utc)
        body += "<tds:UTCDateTime><tt:Time>" + element("tt:Hour", std::to_string(utc->hour)) +
                element("tt:Minute", std::to_string(utc->minute)) + element("tt:Second", std::to_string(utc->second)) +
                "</tt:Time><tt:Date>" + element("tt:Year", std::to_string(utc->year)) +
                element("tt:Month", std::to_string(utc->month)) + element("tt:Day", std::to_string(utc->day)) +
                "</tt:Date></tds:UTCDateTime>";
    body += "</tds:SetSystemDateAndTime>";
    return {{}, request("SetSystemDateAndTime", std::move(body))};
}

DeviceRequest SystemRebootRequest() { return emptyRequest("SystemReboot"); }

DeviceRequest SetSystemFactoryDefaultRequest(FactoryDefault kind)
{
    // Any kind other than Hard sends Soft.
    return request("SetSystemFactoryDefault",
                   "<tds:SetSystemFactoryDefault>" +
                       element("tds:FactoryDefault", kind == FactoryDefault::Hard ? "Hard" : "Soft") +
                       "</tds:SetSystemFactoryDefault>");
}

DeviceRequest StartFirmwareUpgradeRequest() { return emptyRequest("StartFirmwareUpgrade"); }

} // namespace vx::onvif
