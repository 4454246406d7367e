#pragma once
// How a maintenance command reports one device, whatever protocol reached it: the step events
// for a front end without the rows, the row's text, the command's counts and the device's
// outcome in the ledger.

#include "batch/MaintenanceCommands.h"
#include "batch/ReadBackVerdict.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace vx::batch {

// The device's step, for a front end that shows progress without the row's texts.
void Step(const MaintenanceContext& context, const DevicePtr& device, std::string_view step,
          vx::access::StepState state);

// One row's outcome: its text, one count and the device's outcome (a failure at `step`). A
// success of a command that restarts cameras with read-back is left pending: the restart
// verifier proves it once the camera is back.
void Report(const MaintenanceContext& context, const DevicePtr& device, bool success, uint32_t successText,
            uint32_t failureText, CommandCounts& counts, std::string_view step, std::optional<int> answer = {});

// One row's outcome after its accepted change was read back: verified (the success text), or a
// failure at "verify" naming what differs.
void ReportVerdict(const MaintenanceContext& context, const DevicePtr& device, const ReadBackVerdict& verdict,
                   uint32_t successText, CommandCounts& counts, std::string_view step);

} // namespace vx::batch
