#pragma once
// The identity in a camera's device information document (read code 201):
//   <DeviceInfo DeviceType=".." SerialNumber=".." MAC=".." FileSystemVersion=".." .../>
// A text that is not XML, has another root, is larger than any camera writes or nests too
// deeply gives absent values; nothing here throws.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vx::upgrade {

inline constexpr size_t MaxDeviceInfoReplyBytes = 4096;

struct DeviceInfoIdentity {
    bool parsed = false; // the text is a DeviceInfo document
    std::optional<std::string> serial;
    std::optional<std::string> mac;
};

DeviceInfoIdentity ParseDeviceInfoIdentity(std::string_view text);

} // namespace vx::upgrade
