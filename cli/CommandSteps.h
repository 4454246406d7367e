#pragma once
// How each step of the station runner drives the engine the window drives: what is set up
// before the step (the upload type, the sections a configuration run sends), the button handler
// it presses, how its end is seen, and whether a camera's row shows success afterwards. Nothing
// of a command's own logic is here: the handlers of batch/, config/ and firmware/upgrade/ do it.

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

// Sets up the core for the step (UI thread) on `devices`, the ticked cameras: the upload type,
// the apply flags of the listed sections, the product name or ageing time to write, and the
// reply flags the step's success is read from.
void PrepareStep(const Step& step, vx::core::ToolCore& core, const std::vector<DevicePtr>& devices);

// Presses the step's button (UI thread). False when a step that ends by a notification was
// refused before its command began, so that no notification will come.
bool StartStep(const Step& step, vx::core::ToolCore& core);

// True when the step leaves the controls enabled and ends with a notification of its own
// (the time synchronisation), rather than by giving the controls back.
bool EndsByNotification(const Step& step);
int EndNotification(const Step& step);

// Whether the camera succeeded, from its record and its row's final status text.
bool StepSucceeded(const Step& step, vx::core::ToolCore& core, const DeviceRecord& device, const QString& status);

} // namespace vx::cli
