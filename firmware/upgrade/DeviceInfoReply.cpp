#include "firmware/upgrade/DeviceInfoReply.h"

#include "platform/DocumentBounds.h"

#include <tinyxml.h>

namespace vx::upgrade {
namespace {

std::optional<std::string> Attribute(const TiXmlElement& element, const char* name)
{
    const char* value = element.Attribute(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace

DeviceInfoIdentity ParseDeviceInfoIdentity(std::string_view text)
{
    DeviceInfoIdentity identity;
    // Bounded before parsing: the document comes from whatever answered at the address.
    if (vx::platform::CheckDocumentBounds(text, MaxDeviceInfoReplyBytes) != vx::platform::DocumentBound::Within)
        return identity;
    TiXmlDocument document;
    const std::string terminated(text);
    document.Parse(terminated.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    if (document.Error())
        return identity;
    const TiXmlElement* root = document.RootElement();
    if (!root || !root->Value() || std::string_view(root->Value()) != "DeviceInfo")
        return identity;
    identity.parsed = true;
    identity.serial = Attribute(*root, "SerialNumber");
    identity.mac = Attribute(*root, "MAC");
    return identity;
}

} // namespace vx::upgrade
