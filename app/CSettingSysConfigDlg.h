#pragma once
// System configuration dialog (resource 171): language and search time. Created hidden by
// the main window and shown, centred over it, by "系统配置"; closing only hides it.

#include "core/IniSettings.h"

#include <QDialog>

#include <string>

class QComboBox;
class QLineEdit;

namespace vx::platform {
class UserPrompts;
}

namespace vx::app {

class CSettingSysConfigDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int ResourceId = 171;
    static constexpr int LanguageComboId = 1425;
    static constexpr int SearchTimeEditId = 1210;

    CSettingSysConfigDlg(core::IniSettings& settings, std::string directory, platform::UserPrompts& prompts,
                         QWidget* parent = nullptr);

    // Fills the controls from the running settings and shows the dialog centred on the parent.
    void showCentred();

    QComboBox* languageCombo() const { return m_language; }
    QLineEdit* searchTimeEdit() const { return m_searchTime; }

private:
    void onSearchTimeEdited(const QString& text);
    void onSave();

    core::IniSettings& m_settings;
    std::string m_directory;
    platform::UserPrompts& m_prompts;
    QComboBox* m_language;
    QLineEdit* m_searchTime;
};

} // namespace vx::app
