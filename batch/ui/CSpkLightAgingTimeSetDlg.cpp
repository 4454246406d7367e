/*
 * Fits the ageing time of the settings block into the shared one-field text dialog and decides on
 * save whether the typed entry may be stored; a refused entry gets a message and no text, so the
 * dialog stays open.
 */
#include "batch/ui/CSpkLightAgingTimeSetDlg.h"

#include "batch/DeviceSettings.h"
#include "platform/UserPrompts.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "settings/SettingsFile.h"

namespace vx::batch {

CSpkLightAgingTimeSetDlg::CSpkLightAgingTimeSetDlg(vx::settings::SettingsFile& settingsFile,
                                                   vx::platform::UserPrompts& prompts, QWidget* parent)
    : TextSettingDlg(settingsFile, prompts, settingsFile.settings().spkLightAgingTime,
                     sizeof settingsFile.settings().spkLightAgingTime,
                     {ids::AgeingTitle, ids::AgeingLabel, ids::AgeingMinutes}, MaxMinutesLength, parent)
{
}

std::optional<QString> CSpkLightAgingTimeSetDlg::acceptedText(const QString& typed)
{
    // Blanks are trimmed before the check, so they never reach the stored field.
    const std::optional<std::string> minutes = AcceptedAgeingTime(typed.trimmed().toStdString());
    if (!minutes) {
        prompts().showMessage(vx::res::LoadText(ids::AgeingOutOfRange), vx::res::LoadText(ids::AppTitle));
        return std::nullopt;
    }
    return QString::fromStdString(*minutes);
}

} // namespace vx::batch
