#pragma once
// "OSD修改", opened modally by "设定OSD": the time and title overlay of the settings block.
// Every control writes its field at once when it changes; "保存" writes the settings file and
// closes. Choosing "禁用" in "OSD显示" disables the other overlay controls and "启用" enables
// them again; opening the dialog leaves them all enabled whatever the stored choice.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace vx::platform {
class UserPrompts;
}
namespace vx::settings {
class SettingsFile;
}

namespace vx::batch {

class COSDSetDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int ApplyBoxId = 1294;
    static constexpr int DisplayComboId = 1295;
    static constexpr int ExtraInfoComboId = 1296;
    static constexpr int TimePositionComboId = 1297;
    static constexpr int TimeFormatComboId = 1298;
    static constexpr int WeekdayBoxId = 1059;
    static constexpr int TitlePositionComboId = 1299;
    static constexpr int TitleEditId = 1210;
    static constexpr int SaveButtonId = 1301;

    COSDSetDlg(vx::settings::SettingsFile& settingsFile, vx::platform::UserPrompts& prompts,
               QWidget* parent = nullptr);

    QCheckBox* applyBox() const { return m_apply; }
    QComboBox* displayCombo() const { return m_display; }
    QComboBox* extraInfoCombo() const { return m_extraInfo; }
    QComboBox* timePositionCombo() const { return m_timePosition; }
    QComboBox* timeFormatCombo() const { return m_timeFormat; }
    QCheckBox* weekdayBox() const { return m_weekday; }
    QComboBox* titlePositionCombo() const { return m_titlePosition; }
    QLineEdit* titleEdit() const { return m_title; }
    QPushButton* saveButton() const { return m_save; }

private:
    void fillEntries();
    void showSettings();
    void connectFields();
    void onDisplayChosen(int index);
    void onSave();

    vx::settings::SettingsFile& m_settingsFile;
    vx::platform::UserPrompts& m_prompts;
    QCheckBox* m_apply;
    QComboBox* m_display;
    QComboBox* m_extraInfo;
    QComboBox* m_timePosition;
    QComboBox* m_timeFormat;
    QCheckBox* m_weekday;
    QComboBox* m_titlePosition;
    QLineEdit* m_title;
    QPushButton* m_save;
    bool m_filling = false;
};

} // namespace vx::batch
