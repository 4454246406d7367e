// The device-management replies read from canned fixtures, and the request bodies read back
// through the same namespace-aware helpers a device would use.
#include "onvif/ReplyFixtures.h"
#include "sdk/onvif/DeviceMessages.h"
#include "sdk/onvif/DeviceReplies.h"
#include "sdk/onvif/NetmaskPrefix.h"
#include "sdk/onvif/OnvifNamespaces.h"
#include "sdk/onvif/SoapEnvelope.h"
#include "sdk/onvif/XsDuration.h"

#include <gtest/gtest.h>

namespace vx::onvif {
namespace {

namespace replies = test::onvif_replies;

// Keeps the parsed document alive beside the response element.
struct Response {
    // Wraps the body in a fixture envelope and parses it once. node() then hands out the response
    // element from inside it.
    explicit Response(const std::string& body)
        : parsed(ParseEnvelope(replies::Envelope(body)))
    {
    }
    // The node points into parsed, so it is usable only while this Response lives.
    pugi::xml_node node() const { return parsed.value.content; }
    OnvifResult<ParsedEnvelope> parsed;
};

TEST(OnvifDeviceReplies, ReadsSystemDateAndTime)
{
    const Response response(replies::SystemDateAndTime);
    const OnvifResult<SystemDateTime> read = ReadSystemDateAndTime(response.node());
    ASSERT_TRUE(read.ok()) << read.error.describe();
    EXPECT_EQ(read.value.dateTimeType, "NTP");
    EXPECT_TRUE(read.value.daylightSavings);
    EXPECT_EQ(read.value.timeZone, "CET-1CEST,M3.5.0,M10.5.0/3");
    // UtcDateTime fields run year, month, day, hour, minute, second. The local time here is two
    // hours after UTC, and both are read separately rather than derived from the time zone text.
    EXPECT_EQ(read.value.utc, (UtcDateTime{2031, 7, 4, 11, 5, 9}));
    EXPECT_EQ(read.value.local, (UtcDateTime{2031, 7, 4, 13, 5, 9}));
}

TEST(OnvifDeviceReplies, ReadsCapabilitiesAndServices)
{
    const Response capabilitiesResponse(replies::Capabilities);
    const OnvifResult<Capabilities> capabilities = ReadCapabilities(capabilitiesResponse.node());
    ASSERT_TRUE(capabilities.ok()) << capabilities.error.describe();
    EXPECT_EQ(capabilities.value.deviceXAddr, "http://127.0.0.1:8080/onvif/device_service");
    EXPECT_EQ(capabilities.value.mediaXAddr, "http://127.0.0.1:8080/onvif/media");
    EXPECT_EQ(capabilities.value.eventsXAddr, "http://127.0.0.1:8080/onvif/events");
    EXPECT_EQ(capabilities.value.imagingXAddr, "http://127.0.0.1:8080/onvif/imaging");
    // No PTZ address is read, and the field stays an empty string.
    EXPECT_TRUE(capabilities.value.ptzXAddr.empty());
    // HTTP firmware upgrade and plain firmware upgrade are separate flags, and here they differ.
    EXPECT_TRUE(capabilities.value.httpFirmwareUpgrade);
    EXPECT_FALSE(capabilities.value.firmwareUpgrade);
    EXPECT_TRUE(capabilities.value.systemLogging);
    EXPECT_TRUE(capabilities.value.remoteDiscovery);
    // The supported versions keep the order in which the reply lists them.
    EXPECT_EQ(capabilities.value.supportedVersions, (std::vector<std::string>{"2.60", "2.40"}));

    const Response servicesResponse(replies::Services);
    const OnvifResult<ServiceDirectory> services = ReadServices(servicesResponse.node());
    ASSERT_TRUE(services.ok()) << services.error.describe();
    // All four service entries are kept in services, and the known addresses are also set as their
    // own fields.
    EXPECT_EQ(services.value.services.size(), 4u);
    EXPECT_EQ(services.value.deviceXAddr, "http://127.0.0.1:8080/onvif/device_service");
    EXPECT_EQ(services.value.mediaXAddr, "http://127.0.0.1:8080/onvif/media_service");
    EXPECT_EQ(services.value.media2XAddr, "http://127.0.0.1:8080/onvif/media2_service");
    EXPECT_TRUE(services.value.httpFirmwareUpgrade);
    // The third entry's version is split into major 2 and minor 40.
    EXPECT_EQ(services.value.services[2].versionMajor, 2);
    EXPECT_EQ(services.value.services[2].versionMinor, 40);
}

TEST(OnvifDeviceReplies, ReadsDeviceInformation)
{
    const Response response(replies::DeviceInformation);
    const OnvifResult<DeviceInformation> read = ReadDeviceInformation(response.node());
    ASSERT_TRUE(read.ok()) << read.error.describe();
    EXPECT_EQ(read.value.manufacturer, "Lumetra");
    EXPECT_EQ(read.value.model, "LX-420 & Dome");
    EXPECT_EQ(read.value.firmwareVersion, "V5.2.1 build 230101");
    EXPECT_EQ(read.value.serialNumber, "LX4200012345");
    EXPECT_EQ(read.value.hardwareId, "88");
}

TEST(OnvifDeviceReplies, ReadsNetworkInterfacesAndGateway)
{
    const Response response(replies::NetworkInterfaces);
    const OnvifResult<std::vector<NetworkInterface>> read = ReadNetworkInterfaces(response.node());
    ASSERT_TRUE(read.ok()) << read.error.describe();
    ASSERT_EQ(read.value.size(), 2u);
    // The first interface is configured by hand and the second through DHCP, so both shapes of the
    // reply are checked.
    const NetworkInterface& wired = read.value[0];
    EXPECT_EQ(wired.token, "eth0");
    EXPECT_TRUE(wired.enabled);
    EXPECT_EQ(wired.hwAddress, "00:1a:2b:3c:4d:5e");
    EXPECT_EQ(wired.mtu, 1500);
    EXPECT_TRUE(wired.ipv4Enabled);
    EXPECT_FALSE(wired.dhcp);
    // A manual address pairs the address text with its prefix length, here 24.
    EXPECT_EQ(wired.manual, (std::vector<Ipv4Address>{{"192.168.1.64", 24}}));
    EXPECT_EQ(wired.linkLocal, (Ipv4Address{"169.254.3.4", 16}));
    EXPECT_FALSE(wired.fromDhcp);
    const NetworkInterface& wireless = read.value[1];
    EXPECT_EQ(wireless.token, "wlan0");
    EXPECT_FALSE(wireless.enabled);
    EXPECT_TRUE(wireless.dhcp);
    EXPECT_TRUE(wireless.manual.empty());
    // With DHCP on, the manual list stays empty and the DHCP address goes into fromDhcp.
    EXPECT_EQ(wireless.fromDhcp, (Ipv4Address{"10.0.0.17", 8}));

    const Response gatewayResponse(replies::NetworkDefaultGateway);
    const OnvifResult<NetworkGateway> gateway = ReadNetworkDefaultGateway(gatewayResponse.node());
    ASSERT_TRUE(gateway.ok());
    // IPv4 and IPv6 gateways are kept in separate lists.
    EXPECT_EQ(gateway.value.ipv4, std::vector<std::string>{"192.168.1.1"});
    EXPECT_EQ(gateway.value.ipv6, std::vector<std::string>{"fe80::1"});
}

TEST(OnvifDeviceReplies, ReadsTheSettingResponses)
{
    const Response setInterfaces(replies::SetNetworkInterfaces);
    // The bool is the reply's RebootNeeded value, true in this fixture.
    const OnvifResult<bool> rebootNeeded = ReadSetNetworkInterfaces(setInterfaces.node());
    ASSERT_TRUE(rebootNeeded.ok());
    EXPECT_TRUE(rebootNeeded.value);

    const Response reboot(replies::SystemReboot);
    // The reboot reader returns the message text the device sends.
    EXPECT_EQ(ReadSystemReboot(reboot.node()).value, "Rebooting in 30 seconds");

    const Response upgrade(replies::StartFirmwareUpgrade);
    const OnvifResult<FirmwareUpgradeTicket> ticket = ReadStartFirmwareUpgrade(upgrade.node());
    ASSERT_TRUE(ticket.ok()) << ticket.error.describe();
    EXPECT_EQ(ticket.value.uploadUri, "http://127.0.0.1:8080/onvif/firmware_upload");
    // Durations come back as std::chrono values in seconds.
    EXPECT_EQ(ticket.value.uploadDelay, std::chrono::seconds(2));
    EXPECT_EQ(ticket.value.expectedDownTime, std::chrono::seconds(150));

    const struct {
        const char* body;
        const char* operation;
    } empty[] = {{replies::SetNetworkDefaultGateway, "SetNetworkDefaultGateway"},
                 {replies::SetSystemDateAndTime, "SetSystemDateAndTime"},
                 {replies::SetSystemFactoryDefault, "SetSystemFactoryDefault"}};
    // These operations all answer with an empty element, so one reader serves them all once it is
    // given the operation name.
    for (const auto& item : empty) {
        const Response response(item.body);
        EXPECT_TRUE(ReadEmptyResponse(response.node(), item.operation).ok()) << item.operation;
        // The same empty element checked under the name "SystemReboot" is refused, so the reader
        // checks the element's name, not only that it is empty.
        EXPECT_EQ(ReadEmptyResponse(response.node(), "SystemReboot").status, OnvifStatus::UnexpectedReply);
    }
}

// A reader given another operation's response, or one missing a required element, says so.
TEST(OnvifDeviceReplies, RefusesOtherOrIncompleteResponses)
{
    const Response deviceInformation(replies::DeviceInformation);
    const Response emptyCapabilities("<tds:GetCapabilitiesResponse><tds:Capabilities/></tds:GetCapabilitiesResponse>");
    const Response noReboot("<tds:SetNetworkInterfacesResponse/>");
    const Response noUploadUri("<tds:StartFirmwareUpgradeResponse><tds:UploadDelay>PT1S</tds:UploadDelay>"
                               "<tds:ExpectedDownTime>PT1S</tds:ExpectedDownTime></tds:StartFirmwareUpgradeResponse>");
    const Response badDuration("<tds:StartFirmwareUpgradeResponse><tds:UploadUri>http://127.0.0.1/u</tds:UploadUri>"
                               "<tds:UploadDelay>soon</tds:UploadDelay><tds:ExpectedDownTime>PT1S</tds:ExpectedDownTime>"
                               "</tds:StartFirmwareUpgradeResponse>");
    const Response tokenless("<tds:GetNetworkInterfacesResponse><tds:NetworkInterfaces><tt:Enabled>true</tt:Enabled>"
                             "</tds:NetworkInterfaces></tds:GetNetworkInterfacesResponse>");
    // The local name is right but the namespace is the media one, so element matching must look at
    // both.
    const Response mediaNamespace(
        "<m:GetDeviceInformationResponse xmlns:m='http://www.onvif.org/ver10/media/wsdl'/>");
    // Every reader result is computed up front, and only its status is checked in the loop.
    const struct {
        const char* name;
        OnvifError error;
    } cases[] = {
        {"capabilities from device information", ReadCapabilities(deviceInformation.node()).error},
        {"time from device information", ReadSystemDateAndTime(deviceInformation.node()).error},
        {"capabilities without a device address", ReadCapabilities(emptyCapabilities.node()).error},
        {"set interfaces without RebootNeeded", ReadSetNetworkInterfaces(noReboot.node()).error},
        {"upgrade without UploadUri", ReadStartFirmwareUpgrade(noUploadUri.node()).error},
        {"upgrade with a bad duration", ReadStartFirmwareUpgrade(badDuration.node()).error},
        {"interface without token", ReadNetworkInterfaces(tokenless.node()).error},
        {"right name, wrong namespace", ReadDeviceInformation(mediaNamespace.node()).error},
        {"nothing", ReadDeviceInformation(pugi::xml_node()).error},
    };
    // Every case, including a null node, must give UnexpectedReply rather than a default value.
    for (const auto& item : cases)
        EXPECT_EQ(item.error.status, OnvifStatus::UnexpectedReply) << item.name;
}

// The request element inside a built envelope, as a device reads it.
struct Request {
    // Builds the envelope around the request body, with an empty first argument, then parses it
    // back the way a device receives it.
    explicit Request(const DeviceRequest& request)
        : action(request.action)
        , parsed(ParseEnvelope(BuildEnvelope("", request.body)))
    {
    }
    pugi::xml_node node() const { return parsed.value.content; }
    // Follows a path of namespace and local-name pairs down from the request element and returns
    // the trimmed text found there.
    std::string text(std::initializer_list<std::pair<const char*, const char*>> path) const
    {
        return TrimmedText(Descend(node(), path));
    }
    std::string action;
    OnvifResult<ParsedEnvelope> parsed;
};

TEST(OnvifDeviceMessages, RequestsNameTheirOperationAndAction)
{
    const struct {
        DeviceRequest request;
        const char* operation;
    } cases[] = {
        {GetSystemDateAndTimeRequest(), "GetSystemDateAndTime"},
        {GetCapabilitiesRequest(), "GetCapabilities"},
        {GetServicesRequest(true), "GetServices"},
        {GetDeviceInformationRequest(), "GetDeviceInformation"},
        {GetNetworkInterfacesRequest(), "GetNetworkInterfaces"},
        {GetNetworkDefaultGatewayRequest(), "GetNetworkDefaultGateway"},
        {SystemRebootRequest(), "SystemReboot"},
        {SetSystemFactoryDefaultRequest(FactoryDefault::Hard), "SetSystemFactoryDefault"},
        {StartFirmwareUpgradeRequest(), "StartFirmwareUpgrade"},
    };
    for (const auto& item : cases) {
        const Request request(item.request);
        ASSERT_TRUE(request.parsed.ok()) << item.operation << ": " << request.parsed.error.describe();
        // The request element must be in the device namespace and named after the operation.
        EXPECT_TRUE(IsElement(request.node(), ns::Device, item.operation)) << item.operation;
        // The SOAP action is the device namespace, a slash, then the operation name.
        EXPECT_EQ(request.action, std::string(ns::Device) + "/" + item.operation);
    }
    // GetCapabilities asks for the "All" category.
    EXPECT_EQ(Request(GetCapabilitiesRequest()).text({{ns::Device, "Category"}}), "All");
    EXPECT_EQ(Request(GetServicesRequest(true)).text({{ns::Device, "IncludeCapability"}}), "true");
    // Each FactoryDefault value is written as its own name, Soft or Hard.
    EXPECT_EQ(Request(SetSystemFactoryDefaultRequest(FactoryDefault::Soft)).text({{ns::Device, "FactoryDefault"}}),
              "Soft");
    EXPECT_EQ(Request(SetSystemFactoryDefaultRequest(FactoryDefault::Hard)).text({{ns::Device, "FactoryDefault"}}),
              "Hard");
}

TEST(OnvifDeviceMessages, SettingRequestsCarryTheirValues)
{
    // The address setter returns a result rather than a bare request, because it can refuse its
    // arguments.
    const OnvifResult<DeviceRequest> interfaces = SetNetworkInterfacesRequest("eth0", {"192.168.7.20", 22});
    ASSERT_TRUE(interfaces.ok());
    const Request setInterfaces(interfaces.value);
    EXPECT_EQ(setInterfaces.text({{ns::Device, "InterfaceToken"}}), "eth0");
    EXPECT_EQ(setInterfaces.text({{ns::Device, "NetworkInterface"}, {ns::Schema, "IPv4"}, {ns::Schema, "Manual"},
                                  {ns::Schema, "Address"}}),
              "192.168.7.20");
    EXPECT_EQ(setInterfaces.text({{ns::Device, "NetworkInterface"}, {ns::Schema, "IPv4"}, {ns::Schema, "Manual"},
                                  {ns::Schema, "PrefixLength"}}),
              "22");
    // Setting a manual address also writes DHCP as false in the same IPv4 element.
    EXPECT_EQ(setInterfaces.text({{ns::Device, "NetworkInterface"}, {ns::Schema, "IPv4"}, {ns::Schema, "DHCP"}}),
              "false");

    const Request gateway(SetNetworkDefaultGatewayRequest("192.168.7.1").value);
    EXPECT_EQ(gateway.text({{ns::Device, "IPv4Address"}}), "192.168.7.1");

    // The date and time are given in field order from year to second, and the second argument
    // becomes DaylightSavings.
    const OnvifResult<DeviceRequest> time = SetSystemDateAndTimeRequest({2030, 12, 31, 23, 58, 7}, true);
    ASSERT_TRUE(time.ok());
    const Request setTime(time.value);
    // A time given this way is sent with the type "Manual".
    EXPECT_EQ(setTime.text({{ns::Device, "DateTimeType"}}), "Manual");
    EXPECT_EQ(setTime.text({{ns::Device, "DaylightSavings"}}), "true");
    EXPECT_FALSE(Child(setTime.node(), ns::Device, "TimeZone")) << "the device keeps its time zone";
    const struct {
        const char* group;
        const char* field;
        const char* value;
    } fields[] = {{"Date", "Year", "2030"}, {"Date", "Month", "12"}, {"Date", "Day", "31"},
                  {"Time", "Hour", "23"},   {"Time", "Minute", "58"}, {"Time", "Second", "7"}};
    for (const auto& item : fields)
        EXPECT_EQ(setTime.text({{ns::Device, "UTCDateTime"}, {ns::Schema, item.group}, {ns::Schema, item.field}}),
                  item.value)
            << item.field;
}

TEST(OnvifDeviceMessages, RefusesValuesADeviceCannotTake)
{
    // Each case gives the builder one input it must refuse: an empty token, an address with three
    // parts, prefixes 0 and 33, markup in place of an address, a gateway that is not an address,
    // and a date that does not exist.
    const struct {
        const char* name;
        OnvifError error;
    } cases[] = {
        {"no token", SetNetworkInterfacesRequest("", {"192.168.7.20", 24}).error},
        {"address text", SetNetworkInterfacesRequest("eth0", {"192.168.7", 24}).error},
        {"prefix 0", SetNetworkInterfacesRequest("eth0", {"192.168.7.20", 0}).error},
        {"prefix 33", SetNetworkInterfacesRequest("eth0", {"192.168.7.20", 33}).error},
        {"markup in the address", SetNetworkInterfacesRequest("eth0", {"1.2.3.4<x/>", 24}).error},
        {"gateway text", SetNetworkDefaultGatewayRequest("gateway").error},
        {"31 February", SetSystemDateAndTimeRequest({2030, 2, 31, 0, 0, 0}, false).error},
    };
    // Each of these makes its builder return InvalidArgument instead of a request.
    for (const auto& item : cases)
        EXPECT_EQ(item.error.status, OnvifStatus::InvalidArgument) << item.name;

    // The token is free text: its ampersand and angle brackets are escaped, the envelope still
    // parses, and the token reads back unchanged.
    const Request escaped(SetNetworkInterfacesRequest("eth0&<1>", {"10.1.2.3", 8}).value);
    ASSERT_TRUE(escaped.parsed.ok());
    EXPECT_EQ(escaped.text({{ns::Device, "InterfaceToken"}}), "eth0&<1>");
}

TEST(OnvifNetmaskPrefix, ConvertsBothWays)
{
    const struct {
        const char* mask;
        int prefix;
    } valid[] = {{"0.0.0.0", 0},          {"128.0.0.0", 1},         {"255.0.0.0", 8},
                 {"255.255.252.0", 22},   {"255.255.255.0", 24},    {"255.255.255.254", 31},
                 {"255.255.255.255", 32}};
    for (const auto& item : valid) {
        EXPECT_EQ(MaskToPrefixLength(item.mask), std::optional<int>(item.prefix)) << item.mask;
        // The same table is checked in both directions. Unlike SetNetworkInterfacesRequest, this
        // conversion accepts prefix 0.
        EXPECT_EQ(PrefixLengthToMask(item.prefix), std::optional<std::string>(item.mask)) << item.prefix;
    }
    for (const char* bad : {"255.0.255.0", "255.255.255.1", "0.255.255.255", "255.255.255", "mask"})
        EXPECT_FALSE(MaskToPrefixLength(bad).has_value()) << bad;
    // Prefixes outside 0 to 32 give no mask.
    for (int bad : {-1, 33})
        EXPECT_FALSE(PrefixLengthToMask(bad).has_value()) << bad;
}

TEST(OnvifXsDuration, ReadsTheFormsDevicesSend)
{
    // P0Y0M0DT0H1M30.5S is 60 + 30.5 = 90.5 seconds and comes back as 91. Spaces around the text
    // are allowed, but a sign is not. Time parts need the T before them, come in hour, minute,
    // second order, and each needs a number and a unit, and only seconds may carry a fraction.
    const struct {
        const char* text;
        std::optional<int64_t> seconds;
    } cases[] = {
        {"PT30S", 30},  {"PT2M", 120},        {"PT1H", 3600}, {"P0Y0M0DT0H1M30.5S", 91}, {"P1D", 86400},
        {" PT5S ", 5},  {"PT0S", 0},          {"P", std::nullopt}, {"PT", std::nullopt}, {"30", std::nullopt},
        {"-PT5S", std::nullopt}, {"PT5", std::nullopt}, {"PT1S2M", std::nullopt}, {"P1H", std::nullopt},
        {"PT1.5M", std::nullopt},
    };
    // A refused form must give no value, and an accepted one must give exactly the expected whole
    // seconds.
    for (const auto& item : cases) {
        const auto parsed = ParseXsDuration(item.text);
        ASSERT_EQ(parsed.has_value(), item.seconds.has_value()) << item.text;
        if (parsed) {
            EXPECT_EQ(parsed->count(), *item.seconds) << item.text;
        }
    }
}

} // namespace
} // namespace vx::onvif
