/*
 * Converts the settings block's zero-terminated code-page text fields to and from Qt strings, and
 * saves the settings file, telling the user through a prompt when the save fails.
 */
#include "batch/SettingTexts.h"

#include "platform/CodePage.h"
#include "platform/UserPrompts.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "settings/SettingsFile.h"

namespace vx::batch {

QString FieldToUi(std::string_view ansi) { return QString::fromStdString(vx::platform::AnsiToUtf8(ansi)); }

void StoreUiText(char* field, size_t fieldSize, const QString& text)
{
    const std::string ansi = vx::platform::Utf8ToAnsi(text.toStdString());
    // fieldSize must be at least 1, since fieldSize - 1 on a size_t of zero wraps to the largest
    // value.
    const size_t length = vx::platform::AnsiPrefixLength(ansi, fieldSize - 1);
    vx::platform::CopyToField(field, fieldSize, std::string_view(ansi).substr(0, length));
}

bool SaveSettingsOrSay(vx::settings::SettingsFile& file, vx::platform::UserPrompts& prompts)
{
    if (file.SaveSettings() == vx::settings::kSettingsSaved)
        return true;
    // The reason is read from lastSaveError just after the failed save and fills the placeholder
    // of the SettingsNotSaved text.
    prompts.showMessage(vx::res::LoadText(ids::SettingsNotSaved).arg(QString::fromStdString(file.lastSaveError())),
                        vx::res::LoadText(ids::AppTitle));
    return false;
}

} // namespace vx::batch
