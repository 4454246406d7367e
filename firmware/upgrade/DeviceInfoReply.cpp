#include "firmware/upgrade/DeviceInfoReply.h"

#include "access/ReplyDocuments.h"

namespace vx::upgrade {

DeviceInfoIdentity ParseDeviceInfoIdentity(std::string_view text)
{
    DeviceInfoIdentity identity;
    // Bounded before parsing: the document comes from whatever answered at the address.
    const std::string terminated(text);
    const auto values =
        vx::access::RootAttributes(terminated.c_str(), "DeviceInfo", {"SerialNumber", "MAC"}, MaxDeviceInfoReplyBytes);
    if (!values)
        return identity;
    identity.parsed = true;
    identity.serial = (*values)[0];
    identity.mac = (*values)[1];
    return identity;
}

} // namespace vx::upgrade
