#pragma once
// A modal dialog that edits one text of the settings block: a caption, an edit limited to a
// number of characters that shows the stored text, an optional unit after it, and "保存".
// "保存" hands the typed text to acceptedText(); a text it accepts is stored (system code page,
// cut to the field on a whole character), the settings file is written and the dialog closes.
// A text it refuses leaves everything as it was and the dialog open.

#include <QDialog>

#include <cstddef>
#include <cstdint>
#include <optional>

class QLineEdit;
class QPushButton;

namespace vx::platform {
class UserPrompts;
}
namespace vx::settings {
class SettingsFile;
}

namespace vx::batch {

class TextSettingDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int EditId = 1210;

    QLineEdit* edit() const { return m_edit; }
    QPushButton* saveButton() const { return m_save; }

protected:
    struct Captions {
        uint32_t title;
        uint32_t label;
        uint32_t unit; // 0: none
    };
    // `field` (of `fieldSize` bytes) lies in the settings block of `settingsFile`.
    TextSettingDlg(vx::settings::SettingsFile& settingsFile, vx::platform::UserPrompts& prompts, char* field,
                   size_t fieldSize, const Captions& captions, int maxLength, QWidget* parent);

    // The text to store for the typed one, or nothing when it is refused (the user has been
    // told why).
    virtual std::optional<QString> acceptedText(const QString& typed) = 0;
    vx::platform::UserPrompts& prompts() { return m_prompts; }

private:
    void onSave();

    vx::settings::SettingsFile& m_settingsFile;
    vx::platform::UserPrompts& m_prompts;
    char* m_field;
    size_t m_fieldSize;
    QLineEdit* m_edit;
    QPushButton* m_save;
};

} // namespace vx::batch
