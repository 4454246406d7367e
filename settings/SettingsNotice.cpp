/*
 * Turns the start-up and save results of a SettingsFile into a notice for the window. Both
 * functions fill in the file path and set a kind only when there is something to report.
 */
#include "settings/SettingsNotice.h"

namespace vx::settings {

SettingsNotice NoticeAfterStartup(const SettingsFile& file, const SettingsStartup& startup)
{
    SettingsNotice notice;
    notice.loadResult = startup.loadResult;
    notice.file = file.filePath().string();
    // A file that loaded or could not be opened gives a None notice. When the start-up holds a
    // keep error, it wins over a kept path.
    if (startup.loadResult == kSettingsLoaded || startup.loadResult == kSettingsCannotOpen)
        return notice;
    if (!startup.keepError.empty()) {
        notice.kind = SettingsNoticeKind::UnloadableLeft;
        notice.reason = startup.keepError;
    } else if (!startup.keptAs.empty()) {
        notice.kind = SettingsNoticeKind::KeptUnloadable;
        notice.keptAs = startup.keptAs.string();
    }
    return notice;
}

SettingsNotice NoticeAfterSave(const SettingsFile& file, int saveResult)
{
    SettingsNotice notice;
    notice.file = file.filePath().string();
    if (saveResult != kSettingsSaved) {
        notice.kind = SettingsNoticeKind::NotSaved;
        notice.reason = file.lastSaveError();
    }
    return notice;
}

} // namespace vx::settings
