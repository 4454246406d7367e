#pragma once
// Icon resource 128: the tool's icon, drawn once (a camera lens on a blue tile).

#include <QIcon>

namespace vx::res {

inline constexpr int AppIconId = 128;
QIcon AppIcon();

} // namespace vx::res
