#pragma once
// How each step of the station runner drives the engine the window drives: what is set up
// before the step (the sections a configuration run sends, the value a device setting
// writes), the command it starts, and which command's outcomes end it. Nothing of a command's
// own logic is here, and no status text is read: the engine announces each camera's outcome.

#include "access/CommandOutcome.h"
#include "cli/CliOptions.h"
#include "device/DeviceRecord.h"

#include <QString>

#include <string>
#include <vector>

namespace vx::core {
class ToolCore;
}

namespace vx::cli {

// Checks what a step needs before any camera is touched: the firmware file or folder, the
// upload file, the listed sections, the product name and ageing time. False with the reason.
bool CheckStep(const Step& step, std::string& error);

// Sets up the runner's own settings block for the step (UI thread): the apply flags of the
// listed sections, the product name or ageing time to write.
void PrepareStep(const Step& step, vx::core::ToolCore& core);

// Starts the step's command (UI thread), as the window's button would.
void StartStep(const Step& step, vx::core::ToolCore& core);

// The command whose end (access::CommandEndedEvent) ends the step.
vx::access::CommandKind CommandOf(const Step& step);

} // namespace vx::cli
