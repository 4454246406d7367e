/*
 * Answers the device service of a virtual camera's ONVIF face. AnswerDeviceCall first passes each
 * call through AdmitCall, telling it whether the action is one of the three open ones. It then
 * dispatches by action name either to a builder, which reads the camera's state into a tds
 * response, or to a setter, which validates the call's elements before changing the camera.
 * Actions not handled here go to AnswerDeviceSettingsCall and otherwise become an
 * ActionNotSupported fault. Replies carry reboot, armUpload and timersStarted flags for the caller
 * to act on. JudgeOnvifImage checks the first line of an uploaded firmware image.
 */
#include "camsim/OnvifDeviceService.h"

#include "camsim/OnvifDeviceSettings.h"
#include "camsim/OnvifMediaService.h"
#include "camsim/OnvifReplyParts.h"
#include "camsim/PosixTimeZone.h"
#include "camsim/TextCodec.h"
#include "platform/NetGuard.h"

#include <tinyxml.h>

#include <bit>
#include <charconv>
#include <ctime>

namespace vx::camsim {
namespace {

// Camera texts are held as GBK and converted for the XML. If conversion fails, the raw text is
// used.
std::string utf8(const std::string& gbk)
{
    std::string out;
    return GbkToUtf8(gbk, out) ? out : gbk;
}

OnvifReply fault(const SoapFault& f) { return FaultReply(f); }

OnvifReply invalidArgument(const char* subsubcode, const char* reason) { return InvalidArgumentReply(subsubcode, reason); }

OnvifReply response(const std::string& action, const std::string& inner = {}) { return ResponseReply("tds", action, inner); }

std::string element(const char* name, const std::string& text) { return TextElement(name, text); }

int prefixLength(const std::string& mask)
{
    uint32_t value = 0;
    return vx::platform::ParseIpv4(mask, value) ? std::popcount(value) : 0;
}

// Splits UTC seconds into ONVIF's Time and Date elements, with each field written as an unpadded
// number.
std::string dateTimeElement(const char* name, int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return std::string("<") + name + "><tt:Time><tt:Hour>" + std::to_string(tm.tm_hour) + "</tt:Hour><tt:Minute>" +
           std::to_string(tm.tm_min) + "</tt:Minute><tt:Second>" + std::to_string(tm.tm_sec) +
           "</tt:Second></tt:Time><tt:Date><tt:Year>" + std::to_string(tm.tm_year + 1900) + "</tt:Year><tt:Month>" +
           std::to_string(tm.tm_mon + 1) + "</tt:Month><tt:Day>" + std::to_string(tm.tm_mday) +
           "</tt:Day></tt:Date></" + name + ">";
}

// Accepts only a whole decimal number within [low, high]. "07" passes, while "", " 7", "+7" and
// "7x" all fail.
bool integer(const std::string& text, int low, int high, int& out)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty() && out >= low && out <= high;
}

OnvifReply getSystemDateAndTime(const VirtualCamera& camera, uint32_t now)
{
    const int64_t utc = camera.onvifUtcSeconds(now);
    // Local time is the civil clock plus the fault offset. The zone is shown with the local minus
    // UTC difference in minutes, so local time 8 hours ahead gives 480.
    const int64_t local = camera.clockSeconds(now) + camera.state().faults.onvifClockOffsetS;
    return response("GetSystemDateAndTime",
                    "<tds:SystemDateAndTime><tt:DateTimeType>Manual</tt:DateTimeType>"
                    "<tt:DaylightSavings>false</tt:DaylightSavings><tt:TimeZone>" +
                        element("tt:TZ", ShownTimeZone(camera.state().onvif.timeZone, static_cast<int>((local - utc) / 60))) +
                        "</tt:TimeZone>" + dateTimeElement("tt:UTCDateTime", utc) +
                        dateTimeElement("tt:LocalDateTime", local) + "</tds:SystemDateAndTime>");
}

// The upload of an image after StartFirmwareUpgrade, unless the camera is told it has none.
bool OffersHttpUpgrade(const VirtualCamera& camera) { return !camera.state().faults.onvifNoUpgrade; }

OnvifReply getCapabilities(const VirtualCamera& camera, const OnvifEndpoints& endpoints)
{
    // One flag drives both FirmwareUpgrade and HttpFirmwareUpgrade. AnswerDeviceCall handles
    // StartFirmwareUpgrade only while the flag is true.
    const std::string upgrade = OffersHttpUpgrade(camera) ? "true" : "false";
    return response("GetCapabilities",
                    "<tds:Capabilities><tt:Device>" + element("tt:XAddr", endpoints.deviceUrl) +
                        "<tt:Network><tt:IPFilter>false</tt:IPFilter><tt:ZeroConfiguration>false</tt:ZeroConfiguration>"
                        "<tt:IPVersion6>false</tt:IPVersion6><tt:DynDNS>false</tt:DynDNS></tt:Network>"
                        "<tt:System><tt:DiscoveryResolve>false</tt:DiscoveryResolve><tt:DiscoveryBye>false</tt:DiscoveryBye>"
                        "<tt:RemoteDiscovery>false</tt:RemoteDiscovery><tt:SystemBackup>false</tt:SystemBackup>"
                        "<tt:SystemLogging>false</tt:SystemLogging><tt:FirmwareUpgrade>" + upgrade +
                        "</tt:FirmwareUpgrade>"
                        "<tt:SupportedVersions><tt:Major>2</tt:Major><tt:Minor>0</tt:Minor></tt:SupportedVersions>"
                        "<tt:Extension><tt:HttpFirmwareUpgrade>" + upgrade + "</tt:HttpFirmwareUpgrade>"
                        "<tt:HttpSystemBackup>false</tt:HttpSystemBackup><tt:HttpSystemLogging>false</tt:HttpSystemLogging>"
                        "<tt:HttpSupportInformation>false</tt:HttpSupportInformation></tt:Extension>"
                        "</tt:System><tt:Security><tt:TLS1.1>false</tt:TLS1.1><tt:TLS1.2>false</tt:TLS1.2>"
                        "<tt:OnboardKeyGeneration>false</tt:OnboardKeyGeneration><tt:AccessPolicyConfig>false</tt:AccessPolicyConfig>"
                        "<tt:X.509Token>false</tt:X.509Token><tt:SAMLToken>false</tt:SAMLToken>"
                        "<tt:KerberosToken>false</tt:KerberosToken><tt:RELToken>false</tt:RELToken></tt:Security>"
                        "</tt:Device>" + MediaCapabilities(endpoints) + "</tds:Capabilities>");
}

OnvifReply getServices(const VirtualCamera& camera, const TiXmlElement* call, const OnvifEndpoints& endpoints)
{
    // With IncludeCapability the device service carries its capabilities, the system ones as
    // attributes.
    const std::string upgrade = OffersHttpUpgrade(camera) ? "true" : "false";
    const std::string capabilities =
        TextAt(call, {"IncludeCapability"}) == "true"
            ? "<tds:Capabilities><tds:Capabilities><tds:System HttpFirmwareUpgrade=\"" + upgrade +
                  "\" FirmwareUpgrade=\"" + upgrade +
                  "\" SystemBackup=\"false\" SystemLogging=\"false\"/></tds:Capabilities></tds:Capabilities>"
            : std::string();
    // The device service entry comes first, followed by the media services' entries.
    return response("GetServices", "<tds:Service><tds:Namespace>http://www.onvif.org/ver10/device/wsdl</tds:Namespace>" +
                                       element("tds:XAddr", endpoints.deviceUrl) + capabilities +
                                       "<tds:Version><tt:Major>2</tt:Major><tt:Minor>60</tt:Minor></tds:Version>"
                                       "</tds:Service>" + MediaServiceEntries(endpoints));
}

OnvifReply getDeviceInformation(const VirtualCamera& camera)
{
    const CameraSpec& s = camera.state();
    // The model joins type and firmwareIdentify with a dash. HardwareId repeats firmwareIdentify.
    return response("GetDeviceInformation", element("tds:Manufacturer", "camsim") +
                                                element("tds:Model", utf8(s.type) + "-" + utf8(s.firmwareIdentify)) +
                                                element("tds:FirmwareVersion", utf8(s.firmwareVersion)) +
                                                element("tds:SerialNumber", utf8(s.serial)) +
                                                element("tds:HardwareId", utf8(s.firmwareIdentify)));
}

OnvifReply getNetworkInterfaces(const VirtualCamera& camera)
{
    const CameraSpec& s = camera.state();
    const std::string address = element("tt:Address", s.ip) + element("tt:PrefixLength", std::to_string(prefixLength(s.mask)));
    // The same Address and PrefixLength appear under FromDHCP or Manual, depending on the camera's
    // dhcp flag.
    const std::string config = s.dhcp ? "<tt:FromDHCP>" + address + "</tt:FromDHCP><tt:DHCP>true</tt:DHCP>"
                                      : "<tt:Manual>" + address + "</tt:Manual><tt:DHCP>false</tt:DHCP>";
    return response("GetNetworkInterfaces",
                    "<tds:NetworkInterfaces token=\"eth0\"><tt:Enabled>true</tt:Enabled><tt:Info>"
                    "<tt:Name>eth0</tt:Name>" + element("tt:HwAddress", s.mac) + "<tt:MTU>1500</tt:MTU></tt:Info>"
                    "<tt:IPv4><tt:Enabled>true</tt:Enabled><tt:Config>" + config + "</tt:Config></tt:IPv4>"
                    "</tds:NetworkInterfaces>");
}

OnvifReply setNetworkInterfaces(VirtualCamera& camera, const TiXmlElement* call)
{
    // eth0 is the only interface token known here.
    if (TextAt(call, {"InterfaceToken"}) != "eth0")
        return invalidArgument("ter:InvalidNetworkInterface", "no such network interface");
    const TiXmlElement* ipv4 = ChildNamed(ChildNamed(call, "NetworkInterface"), "IPv4");
    if (!ipv4)
        return invalidArgument("ter:InvalidIPv4Address", "only IPv4 settings are taken");
    const bool dhcp = TextAt(ipv4, {"DHCP"}) == "true";
    int prefix = 0;
    const std::string address = TextAt(ipv4, {"Manual", "Address"});
    // With DHCP off, the prefix must be 1..30 and setPendingInterface must accept the address.
    // With DHCP on, any Manual address is ignored. RebootNeeded reports camera.rebootNeeded()
    // after the change.
    if (!dhcp && (!integer(TextAt(ipv4, {"Manual", "PrefixLength"}), 1, 30, prefix) ||
                  !camera.setPendingInterface(address, prefix, false)))
        return invalidArgument("ter:InvalidIPv4Address", "not a usable IPv4 address and prefix");
    if (dhcp)
        camera.setPendingInterface({}, 0, true);
    return response("SetNetworkInterfaces", std::string("<tds:RebootNeeded>") +
                                                (camera.rebootNeeded() ? "true" : "false") + "</tds:RebootNeeded>");
}

OnvifReply setSystemDateAndTime(VirtualCamera& camera, const TiXmlElement* call, uint32_t now)
{
    if (TextAt(call, {"DateTimeType"}) != "Manual")
        return invalidArgument("ter:NtpServerUndefined", "only a manual clock is taken (no NTP server in the lab)");
    // A TimeZone alone moves the zone; UTCDateTime alone sets the clock; both do both.
    const std::string zone = TextAt(call, {"TimeZone", "TZ"});
    int east = 0;
    // A TimeZone element that is present but does not parse is refused, even if a valid
    // UTCDateTime accompanies it.
    if (ChildNamed(call, "TimeZone") && !ParsePosixZone(zone, east))
        return invalidArgument("ter:InvalidTimeZone", "not a POSIX TZ text within -12..+14 hours");
    const TiXmlElement* utc = ChildNamed(call, "UTCDateTime");
    // A zone without UTCDateTime is applied on its own. When neither is given, the call falls
    // through and is refused as InvalidDateTime.
    if (!utc && !zone.empty()) {
        camera.setOnvifTimeZone(zone, east, now);
        return response("SetSystemDateAndTime");
    }
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // Seconds run 0..59 here, so no leap second is accepted, and years run 1970..2099.
    if (!utc || !integer(TextAt(utc, {"Date", "Year"}), 1970, 2099, y) || !integer(TextAt(utc, {"Date", "Month"}), 1, 12, mo) ||
        !integer(TextAt(utc, {"Date", "Day"}), 1, 31, d) || !integer(TextAt(utc, {"Time", "Hour"}), 0, 23, h) ||
        !integer(TextAt(utc, {"Time", "Minute"}), 0, 59, mi) || !integer(TextAt(utc, {"Time", "Second"}), 0, 59, s))
        return invalidArgument("ter:InvalidDateTime", "not a valid UTC date and time");
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    const std::time_t seconds = timegm(&tm);
    std::tm check{};
    gmtime_r(&seconds, &check);
    // timegm normalises an overflowing day: 2023-02-31 becomes 3 March, so the day read back
    // differs and the date is refused.
    if (check.tm_mday != d) // 31 February
        return invalidArgument("ter:InvalidDateTime", "not a valid UTC date and time");
    // The zone is set before the clock, and both use the same now.
    if (!zone.empty())
        camera.setOnvifTimeZone(zone, east, now);
    camera.setOnvifUtc(static_cast<int64_t>(seconds), now);
    return response("SetSystemDateAndTime");
}

OnvifReply startFirmwareUpgrade(const VirtualCamera& camera, const OnvifEndpoints& endpoints)
{
    // The down time rounds the reboot time plus the upgrade delay up to whole seconds. A sum of
    // 4001 ms gives 5 s, and 4000 ms gives 4 s.
    const uint32_t downSeconds = (camera.state().rebootMs + UpgradeRestartDelayMs + 999) / 1000;
    OnvifReply reply = response("StartFirmwareUpgrade", element("tds:UploadUri", endpoints.uploadUrl) +
                                                            "<tds:UploadDelay>PT0S</tds:UploadDelay>" +
                                                            element("tds:ExpectedDownTime",
                                                                    "PT" + std::to_string(downSeconds) + "S"));
    // armUpload tells the caller to accept the image at UploadUri. An UploadDelay of PT0S lets the
    // client send it at once.
    reply.armUpload = true;
    return reply;
}

} // namespace

bool IsOpenAction(std::string_view action)
{
    // The answer is passed to AdmitCall for every call.
    return action == "GetSystemDateAndTime" || action == "GetCapabilities" || action == "GetServices";
}

OnvifReply AnswerDeviceCall(VirtualCamera& camera, NonceLedger& nonces, const SoapMessage& request,
                            const OnvifEndpoints& endpoints, uint32_t now)
{
    const std::string& action = request.action();
    // AdmitCall returns a reply only when it refuses the call, and that reply is sent as it
    // stands.
    if (std::optional<OnvifReply> refused = AdmitCall(camera, nonces, request, IsOpenAction(action), now))
        return *refused;
    const TiXmlElement* call = request.actionElement();
    if (action == "GetSystemDateAndTime")
        return getSystemDateAndTime(camera, now);
    if (action == "GetCapabilities")
        return getCapabilities(camera, endpoints);
    if (action == "GetServices")
        return getServices(camera, call, endpoints);
    if (action == "GetDeviceInformation")
        return getDeviceInformation(camera);
    if (action == "GetNetworkInterfaces")
        return getNetworkInterfaces(camera);
    if (action == "GetNetworkDefaultGateway")
        return response("GetNetworkDefaultGateway",
                        "<tds:NetworkGateway>" + element("tt:IPv4Address", camera.state().gateway) + "</tds:NetworkGateway>");
    if (action == "SetNetworkInterfaces")
        return setNetworkInterfaces(camera, call);
    if (action == "SetNetworkDefaultGateway")
        return camera.setDefaultGateway(TextAt(call, {"IPv4Address"}))
                   ? response("SetNetworkDefaultGateway")
                   : invalidArgument("ter:InvalidGatewayAddress", "not an IPv4 address");
    if (action == "SetSystemDateAndTime")
        return setSystemDateAndTime(camera, call, now);
    if (action == "SystemReboot") {
        OnvifReply reply = response("SystemReboot", element("tds:Message", "Rebooting"));
        reply.reboot = !camera.state().faults.ignoreReboot; // ignore-reboot: answered, and the camera stays
        return reply;
    }
    if (action == "SetSystemFactoryDefault") {
        const std::string kind = TextAt(call, {"FactoryDefault"});
        if (kind != "Soft" && kind != "Hard")
            return invalidArgument("ter:InvalidFactoryDefault", "FactoryDefault is Soft or Hard");
        // Hard is passed as a bool to factoryDefault. timersStarted tells the caller that the
        // camera's timers were set going.
        camera.factoryDefault(kind == "Hard", now);
        OnvifReply reply = response("SetSystemFactoryDefault");
        reply.timersStarted = true;
        return reply;
    }
    // With upgrades switched off, StartFirmwareUpgrade is not matched here. It falls through to
    // the settings calls and then to the fault.
    if (action == "StartFirmwareUpgrade" && OffersHttpUpgrade(camera))
        return startFirmwareUpgrade(camera, endpoints);
    if (std::optional<OnvifReply> reply = AnswerDeviceSettingsCall(camera, action, call))
        return *reply;
    // An action handled nowhere becomes a Receiver fault with HTTP status 500 that names the
    // action.
    return fault({500, "env:Receiver", "ter:ActionNotSupported", {}, "the device service has no " + action});
}

// Strips one trailing CR, then requires the marker. The rest of the line must be 1..127 characters
// with no space or tab, and it becomes the version: "ONVIF-TEST-FIRMWARE V2.0\r" yields "V2.0". On
// failure, version is left empty and reason is set.
bool JudgeOnvifImage(std::string_view firstLine, std::string& version, std::string& reason)
{
    constexpr std::string_view Marker = "ONVIF-TEST-FIRMWARE ";
    if (!firstLine.empty() && firstLine.back() == '\r')
        firstLine.remove_suffix(1);
    if (firstLine.substr(0, Marker.size()) != Marker) {
        reason = "not an image for this camera";
        return false;
    }
    version = std::string(firstLine.substr(Marker.size()));
    if (version.empty() || version.size() > 127 || version.find_first_of(" \t") != std::string::npos) {
        reason = "the image names no version";
        version.clear();
        return false;
    }
    return true;
}

} // namespace vx::camsim
