#pragma once
// What the user must be told about the settings file, decided without any window: the
// window turns a notice into a message (SettingsNoticeText) and shows it once.
//
// - At start-up, a file that exists but did not load was kept under another name and
//   replaced (KeptUnloadable), or could not be kept and was therefore left in place and not
//   replaced (UnloadableLeft). A missing file, a read-only one and a good one say nothing
//   at start-up.
// - At closing, settings that could not be saved (read-only file or folder, disk full)
//   are reported (NotSaved), instead of being lost silently.

#include "settings/SettingsFile.h"

#include <string>

namespace vx::settings {

enum class SettingsNoticeKind {
    None,
    KeptUnloadable,
    UnloadableLeft,
    NotSaved,
};

struct SettingsNotice {
    SettingsNoticeKind kind = SettingsNoticeKind::None;
    int loadResult = kSettingsLoaded; // why the file did not load (start-up notices)
    std::string file;                 // the settings file
    std::string keptAs;               // KeptUnloadable: the old file's new name
    std::string reason;               // UnloadableLeft, NotSaved: what failed
};

SettingsNotice NoticeAfterStartup(const SettingsFile& file, const SettingsStartup& startup);
SettingsNotice NoticeAfterSave(const SettingsFile& file, int saveResult);

} // namespace vx::settings
