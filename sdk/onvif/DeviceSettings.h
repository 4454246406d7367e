#pragma once
// The device service's NTP and account calls: request bodies, response readers and their
// structs (GetNTP, SetNTP, GetUsers, SetUsers). A password is only ever written into a
// request; no reader, error message or log line carries one.

#include "sdk/onvif/DeviceMessages.h"
#include "sdk/onvif/OnvifError.h"

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace vx::onvif {

struct NtpServer {
    std::string type;    // IPv4, IPv6 or DNS
    std::string address; // the address or host name
    bool operator==(const NtpServer&) const = default;
};

struct NtpConfig {
    bool fromDhcp = false;
    std::vector<NtpServer> manual;
    std::vector<NtpServer> fromDhcpServers;
};

struct UserAccount {
    std::string username;
    std::string password; // sent by SetUsers; empty: unchanged. Never read back.
    std::string level;    // Administrator, Operator, User, Anonymous, Extended
};

DeviceRequest GetNtpRequest();
// InvalidArgument for an IPv4 entry that is no address, an empty entry or an unknown type.
OnvifResult<DeviceRequest> SetNtpRequest(bool fromDhcp, const std::vector<NtpServer>& manual);
DeviceRequest GetUsersRequest();
// InvalidArgument without users, for an empty user name or an unknown level.
OnvifResult<DeviceRequest> SetUsersRequest(const std::vector<UserAccount>& users);

OnvifResult<NtpConfig> ReadNtp(pugi::xml_node response);
// User names and levels.
OnvifResult<std::vector<UserAccount>> ReadUsers(pugi::xml_node response);

} // namespace vx::onvif
