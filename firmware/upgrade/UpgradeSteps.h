#pragma once
// The pipeline steps an upgrade's outcome names when a device failed there.

#include <string_view>

namespace vx::upgrade::steps {

inline constexpr std::string_view Login = "login";
inline constexpr std::string_view VersionBefore = "version-before";
inline constexpr std::string_view Package = "package";
// An ONVIF device's system capabilities (GetServices, GetCapabilities) went unanswered.
inline constexpr std::string_view Capabilities = "capabilities";
inline constexpr std::string_view Submit = "submit";
inline constexpr std::string_view Upload = "upload";
inline constexpr std::string_view Verify = "verify";
inline constexpr std::string_view RestartLogin = "restart-login";
inline constexpr std::string_view VersionAfter = "version-after";
// The camera that came back after the restart is not the one upgraded (or did not say).
inline constexpr std::string_view Identity = "identity";
inline constexpr std::string_view VersionCompare = "version-compare";

} // namespace vx::upgrade::steps
