#pragma once
// Codes of the messages that the event thread takes (word parameter in brackets).

#include <cstdint>

namespace vx::access {

inline constexpr uint32_t MsgSearchFinished = 2024;    // () logins after a search
inline constexpr uint32_t MsgLoginFinished = 2025;     // (login request) device in stage 1-3
inline constexpr uint32_t MsgVersionDone = 2027;       // (version request) answered or timed out
inline constexpr uint32_t MsgSubmitFinished = 2030;    // upgrade steps, owned by the upgrade
inline constexpr uint32_t MsgUploadComplete = 2034;    // (session handle)
inline constexpr uint32_t MsgUploadFailed = 2035;      // (session handle)
inline constexpr uint32_t MsgFileAccepted = 2036;      // (session handle)
inline constexpr uint32_t MsgFileRefused = 2037;       // (session handle)
inline constexpr uint32_t MsgQueueLogin = 2124;        // (device record)
inline constexpr uint32_t MsgStartUpgradeDevice = 2127; // (device record)

} // namespace vx::access
