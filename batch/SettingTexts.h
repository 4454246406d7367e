#pragma once
// The settings block's texts (zero-terminated fields in the system code page) as the batch
// dialogs and the station runner show and store them, and the save of the settings file that
// tells the user when it failed.

#include <QString>

#include <cstddef>
#include <string_view>

namespace vx::platform {
class UserPrompts;
}
namespace vx::settings {
class SettingsFile;
}

namespace vx::batch {

QString FieldToUi(std::string_view ansi);

// Stores `text` in the system code page, cut to the field (its last byte stays zero) on a
// whole character, so a double-byte character is never halved.
void StoreUiText(char* field, size_t fieldSize, const QString& text);
template <size_t N>
void StoreUiText(char (&field)[N], const QString& text)
{
    StoreUiText(field, N, text);
}

// Writes "config.dat"; when that fails, says so with the reason. True when written.
bool SaveSettingsOrSay(vx::settings::SettingsFile& file, vx::platform::UserPrompts& prompts);

} // namespace vx::batch
