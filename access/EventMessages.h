#pragma once
// Codes of the messages that the event thread takes and that the access layer posts itself
// (the object a message carries in brackets). Subsystems define their own codes beside their
// handlers and register them on DeviceAccess::messages().

#include <cstdint>

namespace vx::access {

inline constexpr uint32_t MsgSearchFinished = 2024; // () logins after a search
inline constexpr uint32_t MsgLoginFinished = 2025;  // (LoginRequestPtr) device in an upgrade stage
inline constexpr uint32_t MsgVersionDone = 2027;    // (VersionRequestPtr) answered or timed out

} // namespace vx::access
