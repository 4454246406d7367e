#pragma once
// The message for a settings-file notice (SettingsNotice.h), in the active language, and
// the one call that shows it through the prompts interface.

#include "settings/SettingsNotice.h"
#include "platform/UserPrompts.h"

#include <QString>

namespace vx::core {

// Empty for SettingsNoticeKind::None.
QString SettingsNoticeText(const settings::SettingsNotice& notice);
// Shows the notice's message once; does nothing for SettingsNoticeKind::None.
void TellSettingsNotice(const settings::SettingsNotice& notice, platform::UserPrompts& prompts);

} // namespace vx::core
