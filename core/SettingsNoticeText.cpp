/*
 * Turns a settings-file notice into its message text in the active language and shows it through
 * the prompts interface. The notice's kind picks the template. The two unloadable kinds put the
 * load failure's reason first. Every kind but None is shown under the application title.
 */
#include "core/SettingsNoticeText.h"

#include "resources/StringIds.h"
#include "resources/StringTables.h"

namespace vx::core {

using res::LoadText;
using namespace vx::settings;

namespace {

QString loadFailure(int loadResult)
{
    // Only the size and magic results have their own reason; every other load result, including
    // ones not named here, is reported with the version reason.
    switch (loadResult) {
    case kSettingsSizeMismatch:
        return LoadText(ids::SettingsReasonSize);
    case kSettingsBadMagic:
        return LoadText(ids::SettingsReasonMagic);
    default:
        return LoadText(ids::SettingsReasonVersion);
    }
}

} // namespace

QString SettingsNoticeText(const settings::SettingsNotice& notice)
{
    switch (notice.kind) {
    case SettingsNoticeKind::KeptUnloadable:
        return LoadText(ids::SettingsFileKept)
            .arg(loadFailure(notice.loadResult), QString::fromStdString(notice.keptAs));
    case SettingsNoticeKind::UnloadableLeft:
        return LoadText(ids::SettingsFileLeft)
            .arg(loadFailure(notice.loadResult), QString::fromStdString(notice.reason));
    case SettingsNoticeKind::NotSaved:
        return LoadText(ids::SettingsNotSaved).arg(QString::fromStdString(notice.reason));
    case SettingsNoticeKind::None:
        break;
    }
    // None ends here with an empty string, which TellSettingsNotice never shows.
    return {};
}

void TellSettingsNotice(const settings::SettingsNotice& notice, platform::UserPrompts& prompts)
{
    if (notice.kind != SettingsNoticeKind::None)
        prompts.showMessage(SettingsNoticeText(notice), LoadText(ids::AppTitle));
}

} // namespace vx::core
