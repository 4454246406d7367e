#pragma once
// The maintenance commands over ONVIF devices, through each device's device service: the
// reboot (SystemReboot), the clock (SetSystemDateAndTime: manual, the PC's UTC time, the
// device's time zone and daylight-saving flag left as they are; read back with
// GetSystemDateAndTime, within the same 2 s as the SDK's clock), the simple and the full
// restore (SetSystemFactoryDefault Soft and Hard). The other commands have no ONVIF mapping yet
// and leave ONVIF devices out as not supported.
//
// Runs beside the SDK devices' part of the same command (which waits its pauses meanwhile),
// with the same texts, steps and outcomes; OnvifDevicesAtOnce devices are asked at once. A
// reboot or restore is accepted when the device accepted the request; with read-back its
// outcome is then pending, and the restart verifier proves it once the device went away and
// came back (RestartVerifier.h).

#include "access/CommandOutcome.h"
#include "batch/MaintenanceCommands.h"

#include <cstddef>
#include <vector>

namespace vx::batch {

inline constexpr size_t OnvifDevicesAtOnce = 16;

// Whether ONVIF carries the command.
bool OnvifCarries(vx::access::CommandKind kind);

CommandCounts RunOnvifMaintenance(const MaintenanceContext& context, vx::access::CommandKind kind,
                                  const std::vector<DevicePtr>& devices);

} // namespace vx::batch
