#pragma once
// Codes of the firmware upgrade's event-thread messages and its notification to the window
// (the object or word a message carries in brackets).

#include "access/WindowEvents.h"

#include <cstdint>

namespace vx::upgrade {

inline constexpr uint32_t MsgStartDevice = 2127;    // (DevicePtr) a ticked device enters the upgrade
inline constexpr uint32_t MsgSubmitFinished = 2030; // (SubmitRequestPtr) package sent or given up
inline constexpr uint32_t MsgUploadComplete = 2034; // (word: session handle) transfer finished
inline constexpr uint32_t MsgUploadFailed = 2035;   // (word: session handle) transfer failed
inline constexpr uint32_t MsgFileAccepted = 2036;   // (word: session handle) positive reply 1009
inline constexpr uint32_t MsgFileRefused = 2037;    // (word: session handle) negative reply 1009

inline constexpr int MsgUpgradeFinished = 2129;
using UpgradeFinishedEvent = vx::access::NotificationEvent<MsgUpgradeFinished>;

} // namespace vx::upgrade
