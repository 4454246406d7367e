#pragma once
// Template of the main window (dialog 102, 635 x 339 dialog units, Arial 9 points).

#include "resources/DialogTemplate.h"

namespace vx::res {

inline constexpr int MainDialogId = 102;
inline constexpr int MainDialogWidth = 635;
inline constexpr int MainDialogHeight = 339;

std::span<const ControlSpec> MainDialogControls();

} // namespace vx::res
