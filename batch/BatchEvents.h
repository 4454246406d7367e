#pragma once
// The command codes of the command worker and the notifications by which the batch commands
// report their end to the window (successes and failures as the counts).

#include "access/WindowEvents.h"

#include <cstdint>

namespace vx::batch {

// Commands posted to the command worker.
inline constexpr uint32_t CmdReboot = 1025;
inline constexpr uint32_t CmdFullRestore = 1026;
inline constexpr uint32_t CmdTimeSync = 1027;
inline constexpr uint32_t CmdUpload = 1031;
inline constexpr uint32_t CmdSimpleRestore = 2136;
// One batch device setting (overlay, custom version, speaker/light ageing) to the ticked devices.
inline constexpr uint32_t CmdDeviceSetting = 2140;

// Notifications to the window.
inline constexpr int MsgRebootFinished = 2130;
inline constexpr int MsgRestoreFinished = 2131;
inline constexpr int MsgTimeSyncFinished = 2132;
inline constexpr int MsgAddressChangeFinished = 2134;
inline constexpr int MsgDeviceSettingFinished = 2141;

using RebootFinishedEvent = vx::access::CountsEvent<MsgRebootFinished>;
using RestoreFinishedEvent = vx::access::CountsEvent<MsgRestoreFinished>;
using TimeSyncFinishedEvent = vx::access::CountsEvent<MsgTimeSyncFinished>;
using DeviceSettingFinishedEvent = vx::access::CountsEvent<MsgDeviceSettingFinished>;
using AddressChangeFinishedEvent = vx::access::NotificationEvent<MsgAddressChangeFinished>;

} // namespace vx::batch
