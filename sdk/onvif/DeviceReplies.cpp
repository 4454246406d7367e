/*
 * Turns the SOAP Body element of each device-management reply into a result value. Every reader
 * first calls expectResponse to check that the element is the tds:<operation>Response it expects,
 * then pulls children with Child, Children and Descend under the tds or tt namespace. Optional
 * fields fall back to empty strings, false, zero or nullopt. Only the elements a reader treats as
 * required yield an UnexpectedReply error, and the partly filled value is then replaced by
 * failed().
 */
#include "sdk/onvif/DeviceReplies.h"

#include "sdk/onvif/OnvifNamespaces.h"
#include "sdk/onvif/XmlTree.h"
#include "sdk/onvif/XsDuration.h"

#include <charconv>

namespace vx::onvif {
namespace {

OnvifError unexpected(std::string what) { return MakeError(OnvifStatus::UnexpectedReply, std::move(what)); }

// Ok when `response` is tds:<operation>Response.
OnvifError expectResponse(pugi::xml_node response, const char* operation)
{
    // E.g. "GetCapabilities" expects tds:GetCapabilitiesResponse; a null node is reported as an
    // empty body, any other element by its name as written, prefix included.
    const std::string name = std::string(operation) + "Response";
    if (!IsElement(response, ns::Device, name))
        return unexpected("expected tds:" + name + ", got " +
                          (response ? std::string(response.name()) : std::string("an empty body")));
    return {};
}

bool parseInt(const std::string& text, int& out)
{
    int value = 0;
    // from_chars must consume the whole text: "42" gives 42, while "42 ", "+42", "4.2" and values
    // beyond int's range fail. out is written only on success.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return false;
    out = value;
    return true;
}

int intOf(pugi::xml_node element, int fallback = 0)
{
    // Text that parseInt rejects gives fallback, 0 unless the caller passes another.
    int value = fallback;
    return parseInt(TrimmedText(element), value) ? value : fallback;
}

// Text that ParseXsBoolean does not accept counts as false.
bool boolOf(pugi::xml_node element) { return ParseXsBoolean(TrimmedText(element), false); }

std::string schemaText(pugi::xml_node parent, const char* local) { return TrimmedText(Child(parent, ns::Schema, local)); }

// tt:Date (Year, Month, Day) and tt:Time (Hour, Minute, Second) inside a tt:DateTime.
std::optional<UtcDateTime> readDateTime(pugi::xml_node dateTime)
{
    const pugi::xml_node date = Child(dateTime, ns::Schema, "Date");
    const pugi::xml_node time = Child(dateTime, ns::Schema, "Time");
    // Both halves are required, so a DateTime with only a Date yields nullopt rather than
    // midnight.
    if (!date || !time)
        return std::nullopt;
    UtcDateTime value;
    if (!parseInt(schemaText(date, "Year"), value.year) || !parseInt(schemaText(date, "Month"), value.month) ||
        !parseInt(schemaText(date, "Day"), value.day) || !parseInt(schemaText(time, "Hour"), value.hour) ||
        !parseInt(schemaText(time, "Minute"), value.minute) || !parseInt(schemaText(time, "Second"), value.second))
        return std::nullopt;
    // Six parsed integers that ToSystemTime rejects also give nullopt; the reply as a whole still
    // succeeds.
    if (!ToSystemTime(value))
        return std::nullopt;
    return value;
}

// tt:PrefixedIPv4Address: Address and PrefixLength.
std::optional<Ipv4Address> readPrefixedAddress(pugi::xml_node element)
{
    if (!element)
        return std::nullopt;
    // PrefixLength becomes 0 when missing or not numeric; Address is kept as text without an IPv4
    // check.
    Ipv4Address address{schemaText(element, "Address"), intOf(Child(element, ns::Schema, "PrefixLength"))};
    // An entry with no Address counts as absent.
    if (address.address.empty())
        return std::nullopt;
    return address;
}

std::string xaddrOf(pugi::xml_node capabilities, const char* service)
{
    // Path tt:<service>/tt:XAddr under Capabilities, e.g. tt:Media/tt:XAddr; an empty result is
    // treated as the service not being listed.
    return TrimmedText(Descend(capabilities, {{ns::Schema, service}, {ns::Schema, "XAddr"}}));
}

template <class T>
OnvifResult<T> failed(OnvifError error)
{
    // The value stays default-constructed; only the error matters.
    OnvifResult<T> result;
    result.error = std::move(error);
    return result;
}

} // namespace

OnvifResult<SystemDateTime> ReadSystemDateAndTime(pugi::xml_node response)
{
    if (OnvifError error = expectResponse(response, "GetSystemDateAndTime"); !error.ok())
        return failed<SystemDateTime>(std::move(error));
    const pugi::xml_node system = Child(response, ns::Device, "SystemDateAndTime");
    // SystemDateAndTime is the only required element; every field inside it may be missing.
    if (!system)
        return failed<SystemDateTime>(unexpected("no SystemDateAndTime"));
    OnvifResult<SystemDateTime> result;
    SystemDateTime& value = result.value;
    value.dateTimeType = schemaText(system, "DateTimeType");
    value.daylightSavings = boolOf(Child(system, ns::Schema, "DaylightSavings"));
    value.timeZone = TrimmedText(Descend(system, {{ns::Schema, "TimeZone"}, {ns::Schema, "TZ"}}));
    // utc and local are each nullopt when their element is absent or malformed, independently of
    // one another.
    value.utc = readDateTime(Child(system, ns::Schema, "UTCDateTime"));
    value.local = readDateTime(Child(system, ns::Schema, "LocalDateTime"));
    return result;
}

OnvifResult<Capabilities> ReadCapabilities(pugi::xml_node response)
{
    if (OnvifError error = expectResponse(response, "GetCapabilities"); !error.ok())
        return failed<Capabilities>(std::move(error));
    const pugi::xml_node capabilities = Child(response, ns::Device, "Capabilities");
    if (!capabilities)
        return failed<Capabilities>(unexpected("no Capabilities"));
    OnvifResult<Capabilities> result;
    Capabilities& value = result.value;
    value.deviceXAddr = xaddrOf(capabilities, "Device");
    value.mediaXAddr = xaddrOf(capabilities, "Media");
    value.eventsXAddr = xaddrOf(capabilities, "Events");
    value.imagingXAddr = xaddrOf(capabilities, "Imaging");
    value.ptzXAddr = xaddrOf(capabilities, "PTZ");
    // System capabilities sit under tt:Device/tt:System; HttpFirmwareUpgrade lies one level
    // deeper, in its Extension.
    const pugi::xml_node system = Descend(capabilities, {{ns::Schema, "Device"}, {ns::Schema, "System"}});
    value.firmwareUpgrade = boolOf(Child(system, ns::Schema, "FirmwareUpgrade"));
    value.systemBackup = boolOf(Child(system, ns::Schema, "SystemBackup"));
    value.systemLogging = boolOf(Child(system, ns::Schema, "SystemLogging"));
    value.discoveryResolve = boolOf(Child(system, ns::Schema, "DiscoveryResolve"));
    value.remoteDiscovery = boolOf(Child(system, ns::Schema, "RemoteDiscovery"));
    value.httpFirmwareUpgrade =
        boolOf(Descend(system, {{ns::Schema, "Extension"}, {ns::Schema, "HttpFirmwareUpgrade"}}));
    for (const pugi::xml_node version : Children(system, ns::Schema, "SupportedVersions"))
        value.supportedVersions.push_back(schemaText(version, "Major") + "." + schemaText(version, "Minor"));
    // Checked last: the device address is the one field whose absence fails the read, while the
    // other addresses may stay empty.
    if (value.deviceXAddr.empty())
        return failed<Capabilities>(unexpected("no device service address in Capabilities"));
    return result;
}

OnvifResult<ServiceDirectory> ReadServices(pugi::xml_node response)
{
    if (OnvifError error = expectResponse(response, "GetServices"); !error.ok())
        return failed<ServiceDirectory>(std::move(error));
    OnvifResult<ServiceDirectory> result;
    ServiceDirectory& value = result.value;
    for (const pugi::xml_node service : Children(response, ns::Device, "Service")) {
        ServiceEntry entry;
        entry.ns = TrimmedText(Child(service, ns::Device, "Namespace"));
        entry.xaddr = TrimmedText(Child(service, ns::Device, "XAddr"));
        const pugi::xml_node version = Child(service, ns::Device, "Version");
        entry.versionMajor = intOf(Child(version, ns::Schema, "Major"));
        entry.versionMinor = intOf(Child(version, ns::Schema, "Minor"));
        // Namespaces are matched as exact strings. A service listed twice overwrites the earlier
        // address, and unknown services are still kept in services.
        if (entry.ns == ns::Device) {
            value.deviceXAddr = entry.xaddr;
            // Capabilities/tds:Capabilities/tds:System carries the system capabilities as attributes.
            const pugi::xml_node system = Descend(
                service, {{ns::Device, "Capabilities"}, {ns::Device, "Capabilities"}, {ns::Device, "System"}});
            // Here the flag is an attribute of tds:System, not an element as in GetCapabilities; a
            // missing attribute reads as an empty value and so as false.
            value.httpFirmwareUpgrade = ParseXsBoolean(system.attribute("HttpFirmwareUpgrade").value(), false);
        } else if (entry.ns == ns::Media) {
            value.mediaXAddr = entry.xaddr;
        } else if (entry.ns == ns::Media2) {
            value.media2XAddr = entry.xaddr;
        }
        value.services.push_back(std::move(entry));
    }
    // A reply with no Service element is an error, unlike an empty interface list.
    if (value.services.empty())
        return failed<ServiceDirectory>(unexpected("GetServices lists no service"));
    return result;
}

OnvifResult<DeviceInformation> ReadDeviceInformation(pugi::xml_node response)
{
    if (OnvifError error = expectResponse(response, "GetDeviceInformation"); !error.ok())
        return failed<DeviceInformation>(std::move(error));
    OnvifResult<DeviceInformation> result;
    DeviceInformation& value = result.value;
    // All five fields are optional and come back empty when absent.
    value.manufacturer = TrimmedText(Child(response, ns::Device, "Manufacturer"));
    value.model = TrimmedText(Child(response, ns::Device, "Model"));
    value.firmwareVersion = TrimmedText(Child(response, ns::Device, "FirmwareVersion"));
    value.serialNumber = TrimmedText(Child(response, ns::Device, "SerialNumber"));
    value.hardwareId = TrimmedText(Child(response, ns::Device, "HardwareId"));
    return result;
}

OnvifResult<std::vector<NetworkInterface>> ReadNetworkInterfaces(pugi::xml_node response)
{
    if (OnvifError error = expectResponse(response, "GetNetworkInterfaces"); !error.ok())
        return failed<std::vector<NetworkInterface>>(std::move(error));
    OnvifResult<std::vector<NetworkInterface>> result;
    for (const pugi::xml_node element : Children(response, ns::Device, "NetworkInterfaces")) {
        NetworkInterface entry;
        // The token is an attribute of the interface, not a child element; it is the value
        // SetNetworkInterfacesRequest takes as interfaceToken.
        entry.token = element.attribute("token").value();
        entry.enabled = boolOf(Child(element, ns::Schema, "Enabled"));
        const pugi::xml_node info = Child(element, ns::Schema, "Info");
        entry.name = schemaText(info, "Name");
        entry.hwAddress = schemaText(info, "HwAddress");
        entry.mtu = intOf(Child(info, ns::Schema, "MTU"));
        const pugi::xml_node ipv4 = Child(element, ns::Schema, "IPv4");
        entry.ipv4Enabled = boolOf(Child(ipv4, ns::Schema, "Enabled"));
        const pugi::xml_node config = Child(ipv4, ns::Schema, "Config");
        // Manual entries without an Address are skipped rather than failing the read.
        for (const pugi::xml_node manual : Children(config, ns::Schema, "Manual"))
            if (std::optional<Ipv4Address> address = readPrefixedAddress(manual))
                entry.manual.push_back(*address);
        // Each is nullopt when its element or Address is missing.
        entry.linkLocal = readPrefixedAddress(Child(config, ns::Schema, "LinkLocal"));
        entry.fromDhcp = readPrefixedAddress(Child(config, ns::Schema, "FromDHCP"));
        entry.dhcp = boolOf(Child(config, ns::Schema, "DHCP"));
        // Checked after the entry is parsed; one interface without a token fails the whole reply
        // and drops the interfaces read before it.
        if (entry.token.empty())
            return failed<std::vector<NetworkInterface>>(unexpected("network interface without a token"));
        result.value.push_back(std::move(entry));
    }
    // Zero NetworkInterfaces elements give an ok, empty list.
    return result;
}

OnvifResult<NetworkGateway> ReadNetworkDefaultGateway(pugi::xml_node response)
{
    if (OnvifError error = expectResponse(response, "GetNetworkDefaultGateway"); !error.ok())
        return failed<NetworkGateway>(std::move(error));
    const pugi::xml_node gateway = Child(response, ns::Device, "NetworkGateway");
    // NetworkGateway must be present, but both address lists may be empty.
    if (!gateway)
        return failed<NetworkGateway>(unexpected("no NetworkGateway"));
    OnvifResult<NetworkGateway> result;
    for (const pugi::xml_node address : Children(gateway, ns::Schema, "IPv4Address"))
        result.value.ipv4.push_back(TrimmedText(address));
    for (const pugi::xml_node address : Children(gateway, ns::Schema, "IPv6Address"))
        result.value.ipv6.push_back(TrimmedText(address));
    return result;
}

OnvifResult<bool> ReadSetNetworkInterfaces(pugi::xml_node response)
{
    if (OnvifError error = expectResponse(response, "SetNetworkInterfaces"); !error.ok())
        return failed<bool>(std::move(error));
    const pugi::xml_node rebootNeeded = Child(response, ns::Device, "RebootNeeded");
    // RebootNeeded is required; text in it that is not an xs:boolean reads as false.
    if (!rebootNeeded)
        return failed<bool>(unexpected("no RebootNeeded"));
    return {{}, boolOf(rebootNeeded)};
}

OnvifResult<std::string> ReadSystemReboot(pugi::xml_node response)
{
    if (OnvifError error = expectResponse(response, "SystemReboot"); !error.ok())
        return failed<std::string>(std::move(error));
    // Message is optional; an empty string is still an ok result.
    return {{}, TrimmedText(Child(response, ns::Device, "Message"))};
}

OnvifResult<FirmwareUpgradeTicket> ReadStartFirmwareUpgrade(pugi::xml_node response)
{
    if (OnvifError error = expectResponse(response, "StartFirmwareUpgrade"); !error.ok())
        return failed<FirmwareUpgradeTicket>(std::move(error));
    OnvifResult<FirmwareUpgradeTicket> result;
    result.value.uploadUri = TrimmedText(Child(response, ns::Device, "UploadUri"));
    const auto delay = ParseXsDuration(TrimmedText(Child(response, ns::Device, "UploadDelay")));
    const auto downTime = ParseXsDuration(TrimmedText(Child(response, ns::Device, "ExpectedDownTime")));
    // All three are required, and the fields are assigned only after every check has passed.
    if (result.value.uploadUri.empty() || !delay || !downTime)
        return failed<FirmwareUpgradeTicket>(unexpected("StartFirmwareUpgrade without UploadUri or durations"));
    result.value.uploadDelay = *delay;
    result.value.expectedDownTime = *downTime;
    return result;
}

OnvifError ReadEmptyResponse(pugi::xml_node response, const char* operation)
{
    // Only the element name is checked; any children are ignored.
    return expectResponse(response, operation);
}

} // namespace vx::onvif
