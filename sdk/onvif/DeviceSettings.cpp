/*
 * Builds the GetNTP, SetNTP, GetUsers and SetUsers request bodies as XML text, and reads their
 * responses into NtpConfig and user lists. Bodies are assembled by concatenation, and every
 * caller-supplied value passes through element(), which escapes it. The setters validate entries
 * in order and return InvalidArgument, with no request, at the first bad one. The readers first
 * use ReadEmptyResponse to confirm the element is the operation's response, then take children
 * from the device and schema namespaces.
 */
#include "sdk/onvif/DeviceSettings.h"

#include "platform/NetGuard.h"
#include "sdk/onvif/DeviceReplies.h"
#include "sdk/onvif/OnvifNamespaces.h"
#include "sdk/onvif/XmlEscape.h"
#include "sdk/onvif/XmlTree.h"

namespace vx::onvif {
namespace {

// Only the text is escaped; the name is a literal from this file. For example, element("tt:Type",
// "DNS") gives "<tt:Type>DNS</tt:Type>".
std::string element(const char* name, const std::string& text)
{
    return std::string("<") + name + ">" + XmlEscape(text) + "</" + name + ">";
}

DeviceRequest request(const char* operation, std::string body)
{
    // The first member is the device namespace, a slash and the operation, for example "<device
    // namespace>/GetNTP".
    return DeviceRequest{std::string(ns::Device) + "/" + operation, std::move(body)};
}

// The value stays default-constructed; only the error is set.
template <class T>
OnvifResult<T> failed(OnvifError error)
{
    OnvifResult<T> result;
    result.error = std::move(error);
    return result;
}

OnvifResult<DeviceRequest> invalid(std::string message) { return failed<DeviceRequest>(MakeError(OnvifStatus::InvalidArgument, std::move(message))); }

std::vector<NtpServer> serversOf(const std::vector<pugi::xml_node>& elements)
{
    std::vector<NtpServer> servers;
    for (const pugi::xml_node e : elements) {
        // The address is read from the child that the Type names: "DNS" reads DNSname, "IPv6"
        // reads IPv6Address, and anything else, including a missing Type, reads IPv4Address.
        NtpServer server{TrimmedText(Child(e, ns::Schema, "Type")), {}};
        const char* field = server.type == "DNS" ? "DNSname" : server.type == "IPv6" ? "IPv6Address" : "IPv4Address";
        server.address = TrimmedText(Child(e, ns::Schema, field));
        servers.push_back(std::move(server));
    }
    return servers;
}

} // namespace

DeviceRequest GetNtpRequest() { return request("GetNTP", "<tds:GetNTP/>"); }

OnvifResult<DeviceRequest> SetNtpRequest(bool fromDhcp, const std::vector<NtpServer>& manual)
{
    std::string body = "<tds:SetNTP>" + element("tds:FromDHCP", fromDhcp ? "true" : "false");
    for (const NtpServer& server : manual) {
        uint32_t address = 0;
        // The empty address is checked before the type, so an entry with both faults reports the
        // missing address.
        if (server.address.empty())
            return invalid("an NTP server without an address");
        // Only IPv4 entries are checked for syntax; IPv6 and DNS values are sent as given,
        // escaped.
        if (server.type == "IPv4" && !platform::ParseIpv4(server.address, address))
            return invalid("not an IPv4 address: " + server.address);
        // The comparison is case-sensitive, so "ipv4" gets nullptr and is rejected below.
        const char* field = server.type == "IPv4" ? "tt:IPv4Address" : server.type == "IPv6" ? "tt:IPv6Address"
                          : server.type == "DNS"  ? "tt:DNSname"
                                                  : nullptr;
        if (!field)
            return invalid("NTP server type is IPv4, IPv6 or DNS, not " + server.type);
        body += "<tds:NTPManual>" + element("tt:Type", server.type) + element(field, server.address) + "</tds:NTPManual>";
    }
    // {} is an ok error, which marks the request as built.
    return {{}, request("SetNTP", body + "</tds:SetNTP>")};
}

DeviceRequest GetUsersRequest() { return request("GetUsers", "<tds:GetUsers/>"); }

OnvifResult<DeviceRequest> SetUsersRequest(const std::vector<UserAccount>& users)
{
    // An empty list is rejected before any body is built.
    if (users.empty())
        return invalid("no user to set");
    std::string body = "<tds:SetUsers>";
    for (const UserAccount& user : users) {
        if (user.username.empty())
            return invalid("a user without a name");
        // Levels must match exactly, case included.
        if (user.level != "Administrator" && user.level != "Operator" && user.level != "User" &&
            user.level != "Anonymous" && user.level != "Extended")
            return invalid("unknown user level for " + user.username);
        body += "<tds:User>" + element("tt:Username", user.username);
        // An empty password writes no Password element at all, so no password text is sent for
        // that user.
        if (!user.password.empty())
            body += element("tt:Password", user.password);
        body += element("tt:UserLevel", user.level) + "</tds:User>";
    }
    return {{}, request("SetUsers", body + "</tds:SetUsers>")};
}

OnvifResult<NtpConfig> ReadNtp(pugi::xml_node response)
{
    // ReadEmptyResponse serves here only as the check that this is tds:GetNTPResponse.
    if (OnvifError error = ReadEmptyResponse(response, "GetNTP"); !error.ok())
        return failed<NtpConfig>(std::move(error));
    const pugi::xml_node information = Child(response, ns::Device, "NTPInformation");
    if (!information)
        return failed<NtpConfig>(MakeError(OnvifStatus::UnexpectedReply, "no NTPInformation"));
    OnvifResult<NtpConfig> result;
    result.value.fromDhcp = ParseXsBoolean(TrimmedText(Child(information, ns::Schema, "FromDHCP")), false);
    // Both server lists are read the same way; a device that lists neither yields two empty
    // vectors and still succeeds.
    result.value.manual = serversOf(Children(information, ns::Schema, "NTPManual"));
    result.value.fromDhcpServers = serversOf(Children(information, ns::Schema, "NTPFromDHCP"));
    return result;
}

OnvifResult<std::vector<UserAccount>> ReadUsers(pugi::xml_node response)
{
    if (OnvifError error = ReadEmptyResponse(response, "GetUsers"); !error.ok())
        return failed<std::vector<UserAccount>>(std::move(error));
    OnvifResult<std::vector<UserAccount>> result;
    // A reply with no User children is an empty, successful list. A single nameless user fails the
    // whole reply, and the users already read are discarded.
    for (const pugi::xml_node user : Children(response, ns::Device, "User")) {
        // A device that echoes a password has it dropped here.
        UserAccount account{TrimmedText(Child(user, ns::Schema, "Username")), {},
                            TrimmedText(Child(user, ns::Schema, "UserLevel"))};
        if (account.username.empty())
            return failed<std::vector<UserAccount>>(MakeError(OnvifStatus::UnexpectedReply, "a user without a name"));
        result.value.push_back(std::move(account));
    }
    return result;
}

} // namespace vx::onvif
