/*
 * Answers the device service's NTP and account calls against one VirtualCamera. The Get calls
 * build their response from the camera's state, turning stored GBK text into UTF-8. The Set calls
 * check every entry of the request first and only then write, through setOnvifSettings or
 * setPassword, so a refused call leaves the camera as it was. AnswerDeviceSettingsCall picks the
 * handler by action name and returns nothing for any other action, which lets the caller try its
 * other handlers.
 */
#include "camsim/OnvifDeviceSettings.h"

#include "camsim/OnvifReplyParts.h"
#include "camsim/TextCodec.h"
#include "platform/NetGuard.h"

#include <tinyxml.h>

namespace vx::camsim {
namespace {

// The camera has one account, and it administers the camera.
constexpr const char* AccountLevel = "Administrator";

// Falls back to the stored bytes unchanged when they do not convert, so the reply still carries
// the name.
std::string utf8(const std::string& gbk)
{
    std::string out;
    return GbkToUtf8(gbk, out) ? out : gbk;
}

bool ipv4(const std::string& text)
{
    uint32_t address = 0;
    return vx::platform::ParseIpv4(text, address);
}

// Letters, digits and hyphens in dot-separated labels of 1-63, at most 253 in all.
bool dnsName(const std::string& name)
{
    if (name.empty() || name.size() > 253)
        return false;
    // label counts the characters of the current label. The '.' sentinel past the end closes the
    // last label, so "a.b." ends with an empty label and is refused.
    size_t label = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        const char c = i < name.size() ? name[i] : '.';
        if (c == '.') {
            // name[i - 1] is the label's last character and name[i - label] its first:
            // "ntp.-x.org" fails on its second label, and "a..b" fails on its empty one.
            if (label == 0 || label > 63 || name[i - 1] == '-' || name[i - label] == '-')
                return false;
            label = 0;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-') {
            ++label;
        } else {
            return false;
        }
    }
    return true;
}

OnvifReply getNtp(const VirtualCamera& camera)
{
    const NtpSettings& ntp = camera.state().onvif.ntp;
    // FromDHCP comes first, then one NTPManual per stored server, typed IPv4 when the text parses
    // as an IPv4 address and DNS otherwise.
    std::string inner = "<tds:NTPInformation>" + TextElement("tt:FromDHCP", ntp.fromDhcp ? "true" : "false");
    for (const std::string& server : ntp.servers)
        inner += ipv4(server) ? "<tt:NTPManual><tt:Type>IPv4</tt:Type>" + TextElement("tt:IPv4Address", server) + "</tt:NTPManual>"
                              : "<tt:NTPManual><tt:Type>DNS</tt:Type>" + TextElement("tt:DNSname", server) + "</tt:NTPManual>";
    return ResponseReply("tds", "GetNTP", inner + "</tds:NTPInformation>");
}

OnvifReply setNtp(VirtualCamera& camera, const TiXmlElement* call)
{
    const std::string fromDhcp = TextAt(call, {"FromDHCP"});
    if (fromDhcp != "true" && fromDhcp != "false")
        return InvalidArgumentReply("ter:InvalidArgs", "FromDHCP is true or false");
    NtpSettings ntp;
    ntp.fromDhcp = fromDhcp == "true";
    // Children other than NTPManual are skipped, so a call with none of them stores an empty
    // server list.
    for (const TiXmlElement* e = call ? call->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        if (LocalName(e->Value()) != "NTPManual")
            continue;
        const std::string type = TextAt(e, {"Type"});
        std::string server;
        if (type == "IPv4") {
            server = TextAt(e, {"IPv4Address"});
            if (!ipv4(server))
                return InvalidArgumentReply("ter:InvalidIPv4Address", "not an IPv4 address: " + server);
        } else if (type == "DNS") {
            server = TextAt(e, {"DNSname"});
            if (!dnsName(server))
                return InvalidArgumentReply("ter:InvalidDnsName", "not a host name: " + server);
        } else {
            return InvalidArgumentReply("ter:InvalidIPv6Address", "NTP servers are IPv4 addresses or host names");
        }
        // Checked before the push, so the list never grows past MaxNtpServers.
        if (ntp.servers.size() >= MaxNtpServers)
            return InvalidArgumentReply("ter:TooManyNtpServers",
                                        "at most " + std::to_string(MaxNtpServers) + " NTP servers");
        ntp.servers.push_back(server);
    }
    // Copies all the ONVIF settings so that only the NTP part changes; the server list is
    // replaced, not merged.
    OnvifSettings settings = camera.state().onvif;
    settings.ntp = ntp;
    camera.setOnvifSettings(settings);
    return ResponseReply("tds", "SetNTP");
}

OnvifReply getUsers(const VirtualCamera& camera)
{
    return ResponseReply("tds", "GetUsers",
                         "<tds:User>" + TextElement("tt:Username", utf8(camera.state().user)) +
                             TextElement("tt:UserLevel", AccountLevel) + "</tds:User>");
}

OnvifReply setUsers(VirtualCamera& camera, const TiXmlElement* call)
{
    // Every entry is checked before anything changes.
    std::string password;
    // When several User entries carry a password, each one is checked but only the last one is
    // kept and set.
    bool passwordGiven = false;
    bool any = false;
    for (const TiXmlElement* e = call ? call->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        if (LocalName(e->Value()) != "User")
            continue;
        any = true;
        std::string user;
        // The name is compared in the camera's GBK form; a name that does not convert is reported
        // as unknown too.
        if (!Utf8ToGbk(TextAt(e, {"Username"}), user) || user != camera.state().user)
            return InvalidArgumentReply("ter:UsernameMissing", "no such user: " + TextAt(e, {"Username"}));
        if (TextAt(e, {"UserLevel"}) != AccountLevel)
            return InvalidArgumentReply("ter:FixedUser", "the camera's only account stays an Administrator");
        // An entry without a Password only confirms the user and its level.
        if (!ChildNamed(e, "Password"))
            continue;
        // Not TextAt: a password keeps its blanks.
        const char* text = ChildNamed(e, "Password")->GetText();
        // The 63-byte limit counts GBK bytes after conversion, so 30 Chinese characters (60 GBK
        // bytes) pass although their UTF-8 form is longer.
        if (!Utf8ToGbk(text ? text : "", password) || password.size() > 63)
            return InvalidArgumentReply("ter:PasswordTooLong", "a password is at most 63 bytes");
        if (password.empty())
            return InvalidArgumentReply("ter:PasswordTooWeak", "a password is not empty");
        passwordGiven = true;
    }
    // A call that names no User is refused rather than answered as a no-op.
    if (!any)
        return InvalidArgumentReply("ter:UsernameMissing", "no User given");
    if (passwordGiven)
        camera.setPassword(password);
    return ResponseReply("tds", "SetUsers");
}

} // namespace

std::optional<OnvifReply> AnswerDeviceSettingsCall(VirtualCamera& camera, const std::string& action,
                                                   const TiXmlElement* call)
{
    if (action == "GetNTP")
        return getNtp(camera);
    if (action == "SetNTP")
        return setNtp(camera, call);
    if (action == "GetUsers")
        return getUsers(camera);
    if (action == "SetUsers")
        return setUsers(camera, call);
    return std::nullopt;
}

} // namespace vx::camsim
