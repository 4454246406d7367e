/*
 * Builds the custom version dialog on the shared text-setting dialog, editing the settings block's
 * productName field, bounded by its byte size and by MaxVersionLength typed characters.
 */
#include "batch/ui/CCustomVersionDlg.h"

#include "resources/StringIds.h"
#include "settings/SettingsFile.h"

namespace vx::batch {

CCustomVersionDlg::CCustomVersionDlg(vx::settings::SettingsFile& settingsFile, vx::platform::UserPrompts& prompts,
                                     QWidget* parent)
    : TextSettingDlg(settingsFile, prompts, settingsFile.settings().productName,
                     sizeof settingsFile.settings().productName,
                     {ids::CustomVersionTitle, ids::CustomVersionLabel, 0}, MaxVersionLength, parent)
{
}

} // namespace vx::batch
