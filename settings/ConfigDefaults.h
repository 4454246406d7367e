#pragma once
// The values that the dialogs and editor pages put into the settings block when they are
// created, before "config.dat" is read. A fresh installation writes exactly these, so they
// live here once and every dialog takes them from here (docs/settings-file.md lists them).
//
// Pages whose initial list choice is shown but not stored (clock, maintenance, audio/light
// board) deliberately contribute nothing: their records stay zero until the user chooses.

#include "settings/ConfigSettings.h"

namespace vx::settings {

// Index of "5 minutes" in the format time-out list 1..10, 12, 14, 16, 18, 20, 25, 30.
inline constexpr int32_t kDefaultFormatTimeoutEntry = 4;
inline constexpr int32_t kDefaultPptpMtu = 1460;

// The whole block of a fresh installation: zeros plus the creation values of every record.
void ApplyDefaultSettings(ConfigSettings& settings);

// Creation values of the single records that have any besides zero.
void ApplyCreationDefaults(AddressAssignSettings& assign);
void ApplyCreationDefaults(LanSettings& lan);
void ApplyCreationDefaults(PptpAccessSettings& pptp);
void ApplyCreationDefaults(OverlaySettings& overlay);
void ApplyCreationDefaults(EncodeSettings& encode);
void ApplyCreationDefaults(MotionSettings& motion);

// The values of the "默认参数" buttons of the video capture and video encoding pages. They
// leave `apply` alone.
void ApplyDefaultButtonValues(CaptureSettings& capture);
void ApplyDefaultButtonValues(EncodeSettings& encode);

} // namespace vx::settings
