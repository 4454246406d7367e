// The three device-setting dialogs driven through their controls (offscreen): what each
// stores in the settings block and in "config.dat", what each refuses, and the OSD dialog's
// lists and enable rule.

#include "access/HeadlessWindowPort.h"
#include "batch/ui/CCustomVersionDlg.h"
#include "batch/ui/COSDSetDlg.h"
#include "batch/ui/CSpkLightAgingTimeSetDlg.h"
#include "platform/CodePage.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "settings/SettingsFile.h"
#include "support/QtTestApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vx::batch {
namespace {

using vx::res::LoadText;

std::string Field(const char (&field)[vx::settings::kTextFieldSize])
{
    return std::string(vx::platform::FieldText(field));
}

class DeviceSettingDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        settingsFile = std::make_unique<vx::settings::SettingsFile>(dir.path().toStdString());
        ASSERT_EQ(settingsFile->SaveSettings(), vx::settings::kSettingsSaved);
    }
    vx::settings::ConfigSettings& block() { return settingsFile->settings(); }
    // The settings file as written to disk.
    vx::settings::ConfigSettings onDisk()
    {
        vx::settings::SettingsFile file(dir.path().toStdString());
        EXPECT_EQ(file.LoadSettings(), vx::settings::kSettingsLoaded);
        return file.settings();
    }
    // Types the text key by key (any character, as an input method delivers it).
    static void typeInto(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    QTemporaryDir dir;
    std::unique_ptr<vx::settings::SettingsFile> settingsFile;
    vx::access::RecordingPrompts prompts;
};

// "保存" of the ageing dialog with what the user typed: refused times keep the dialog open and
// store nothing; accepted ones are stored as typed (without surrounding blanks) and saved.
TEST_F(DeviceSettingDialogsTest, AgeingTimeOutsideOneTo1440IsRefusedAndOtherwiseStoredAsTyped)
{
    struct Case {
        const char* typed;
        const char* stored; // null: refused
    };
    const Case cases[] = {
        {"0", nullptr},     {"1441", nullptr},   {"", nullptr},         {"abc", nullptr}, {"-5", nullptr},
        {"1440", "1440"},   {"1", "1"},          {"12abc", "12ab"},     {" 30 ", "30"},   {"0030", "0030"},
    };
    // The edit takes 4 characters: "12abc" typed is "12ab" (leading number 12, accepted).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        vx::platform::CopyToField(block().spkLightAgingTime, "60");
        ASSERT_EQ(settingsFile->SaveSettings(), vx::settings::kSettingsSaved);
        prompts.messages.clear();
        CSpkLightAgingTimeSetDlg dialog(*settingsFile, prompts);
        EXPECT_EQ(dialog.edit()->text(), QStringLiteral("60"));
        typeInto(dialog.edit(), QString::fromUtf8(c.typed));
        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
        if (c.stored) {
            EXPECT_TRUE(prompts.messages.empty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(Field(block().spkLightAgingTime), c.stored);
            EXPECT_EQ(Field(onDisk().spkLightAgingTime), c.stored);
        } else {
            EXPECT_EQ(prompts.messages, std::vector<QString>{LoadText(ids::AgeingOutOfRange)});
            EXPECT_EQ(dialog.result(), QDialog::Rejected) << "the dialog closed";
            EXPECT_EQ(Field(block().spkLightAgingTime), "60");
            EXPECT_EQ(Field(onDisk().spkLightAgingTime), "60");
        }
    }
}

// The custom version edit takes ten characters (Latin or Chinese); the eleventh typed is
// refused; "保存" stores the text in the code page and saves it.
TEST_F(DeviceSettingDialogsTest, CustomVersionRefusesTheEleventhCharacterAndSavesTheText)
{
    struct Case {
        QString typed;
        QString kept;
    };
    const Case cases[] = {
        {QStringLiteral("ABCDEFGHIJK"), QStringLiteral("ABCDEFGHIJ")},
        {QStringLiteral("定制版本号定制版本号多"), QStringLiteral("定制版本号定制版本号")},
        {QStringLiteral("V2"), QStringLiteral("V2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        CCustomVersionDlg dialog(*settingsFile, prompts);
        typeInto(dialog.edit(), c.typed);
        EXPECT_EQ(dialog.edit()->text(), c.kept);
        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        const std::string ansi = vx::platform::Utf8ToAnsi(c.kept.toStdString());
        EXPECT_EQ(Field(block().productName), ansi);
        EXPECT_EQ(Field(onDisk().productName), ansi);
        CCustomVersionDlg reopened(*settingsFile, prompts);
        EXPECT_EQ(reopened.edit()->text(), c.kept);
    }
    EXPECT_TRUE(prompts.messages.empty());
}

// A settings file that cannot be written is told with its reason; the value typed stays in
// the block and the dialog closes as after a save.
TEST_F(DeviceSettingDialogsTest, AFailedSaveIsToldAndTheValueStaysInTheBlock)
{
    QTemporaryDir blocked;
    ASSERT_TRUE(QDir(blocked.path()).mkdir(QStringLiteral("config.dat"))); // a folder takes the file's name
    vx::settings::SettingsFile unwritable(blocked.path().toStdString());
    CCustomVersionDlg dialog(unwritable, prompts);
    typeInto(dialog.edit(), QStringLiteral("V9"));
    QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
    EXPECT_EQ(Field(unwritable.settings().productName), "V9");
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages.front(),
              LoadText(ids::SettingsNotSaved).arg(QString::fromStdString(unwritable.lastSaveError())));
    EXPECT_FALSE(unwritable.lastSaveError().empty());
}

// The OSD dialog's lists in order, its controls set from the block on opening, each control
// writing its field at once, and "保存" writing the file.
TEST_F(DeviceSettingDialogsTest, OsdDialogShowsTheBlockAndEveryControlWritesItsField)
{
    vx::settings::OverlaySettings& overlay = block().overlay;
    overlay = {};
    overlay.apply = 1;
    overlay.Enable = 0;
    overlay.Transparency = 2;
    overlay.timePosition = 4;
    overlay.timeFormat = 7;
    overlay.WeekDisplayEn = 0;
    overlay.titlePosition = 1;
    vx::platform::CopyToField(overlay.Title, vx::platform::Utf8ToAnsi("大门^Gate"));
    COSDSetDlg dialog(*settingsFile, prompts);
    EXPECT_EQ(dialog.windowTitle(), LoadText(ids::OsdDialogTitle));

    const auto entries = [](QComboBox* combo) {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    };
    const QStringList positions = {"不显示", "左上角", "右上角", "左下角", "右下角"};
    EXPECT_EQ(entries(dialog.displayCombo()), QStringList({"禁用", "启用"}));
    EXPECT_EQ(entries(dialog.extraInfoCombo()), QStringList({"不叠加", "叠加到分辨率", "叠加到码率", "叠加到分辨率和码率"}));
    EXPECT_EQ(entries(dialog.timePositionCombo()), positions);
    EXPECT_EQ(entries(dialog.titlePositionCombo()), positions);
    EXPECT_EQ(entries(dialog.timeFormatCombo()),
              QStringList({"yyyy-mm-dd hh:mm:ss", "yyyy/mm/dd hh:mm:ss", "yy-mm-dd hh:mm:ss", "yy/mm/dd hh:mm:ss",
                           "hh:mm:ss dd/mm/yyyy", "hh:mm:ss dd-mm-yyyy", "hh:mm:ss mm/dd/yyyy", "hh:mm:ss mm-dd-yyyy"}));

    // Shown from the block; "禁用" stored does not disable anything on opening.
    EXPECT_TRUE(dialog.applyBox()->isChecked());
    EXPECT_EQ(dialog.displayCombo()->currentIndex(), 0);
    EXPECT_EQ(dialog.extraInfoCombo()->currentIndex(), 2);
    EXPECT_EQ(dialog.timePositionCombo()->currentIndex(), 4);
    EXPECT_EQ(dialog.timeFormatCombo()->currentIndex(), 7);
    EXPECT_FALSE(dialog.weekdayBox()->isChecked());
    EXPECT_EQ(dialog.titlePositionCombo()->currentIndex(), 1);
    EXPECT_EQ(dialog.titleEdit()->text(), QStringLiteral("大门^Gate"));
    EXPECT_TRUE(dialog.titleEdit()->isEnabled());
    EXPECT_EQ(overlay.Transparency, 2) << "opening wrote a field";

    // Each control writes its field as soon as it changes.
    QTest::mouseClick(dialog.applyBox(), Qt::LeftButton);
    EXPECT_EQ(overlay.apply, 0);
    dialog.displayCombo()->setCurrentIndex(1);
    EXPECT_EQ(overlay.Enable, 1);
    dialog.extraInfoCombo()->setCurrentIndex(3);
    EXPECT_EQ(overlay.Transparency, 3);
    dialog.timePositionCombo()->setCurrentIndex(0);
    EXPECT_EQ(overlay.timePosition, 0);
    dialog.timeFormatCombo()->setCurrentIndex(5);
    EXPECT_EQ(overlay.timeFormat, 5);
    QTest::mouseClick(dialog.weekdayBox(), Qt::LeftButton);
    EXPECT_EQ(overlay.WeekDisplayEn, 1);
    dialog.titlePositionCombo()->setCurrentIndex(4);
    EXPECT_EQ(overlay.titlePosition, 4);
    typeInto(dialog.titleEdit(), QStringLiteral("东门^East"));
    EXPECT_EQ(Field(overlay.Title), vx::platform::Utf8ToAnsi("东门^East"));

    EXPECT_EQ(onDisk().overlay.timeFormat, 0) << "saved before 保存";
    QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const vx::settings::OverlaySettings saved = onDisk().overlay;
    EXPECT_EQ(saved.timeFormat, 5);
    EXPECT_EQ(Field(saved.Title), vx::platform::Utf8ToAnsi("东门^East"));
    EXPECT_TRUE(prompts.messages.empty());
}

// "禁用" disables the overlay controls and "启用" enables them again; the check box of the
// section and the display list itself stay usable.
TEST_F(DeviceSettingDialogsTest, OsdDisplayDisabledGreysTheOverlayControls)
{
    block().overlay.Enable = 1;
    COSDSetDlg dialog(*settingsFile, prompts);
    const std::vector<QWidget*> dependent = {dialog.extraInfoCombo(), dialog.timePositionCombo(),
                                             dialog.timeFormatCombo(), dialog.weekdayBox(),
                                             dialog.titlePositionCombo(), dialog.titleEdit()};
    for (const int choice : {0, 1, 0, 1}) {
        dialog.displayCombo()->setCurrentIndex(choice);
        for (QWidget* control : dependent)
            EXPECT_EQ(control->isEnabled(), choice == 1) << choice;
        EXPECT_TRUE(dialog.applyBox()->isEnabled());
        EXPECT_TRUE(dialog.displayCombo()->isEnabled());
        EXPECT_TRUE(dialog.saveButton()->isEnabled());
    }
}

// A title longer than the field is cut on a whole character of the code page: the stored
// text never ends with half a double-byte character.
TEST_F(DeviceSettingDialogsTest, OsdTitleLongerThanTheFieldIsCutOnAWholeCharacter)
{
    COSDSetDlg dialog(*settingsFile, prompts);
    dialog.titleEdit()->setText(QStringLiteral("a") + QString(200, QChar(0x95E8))); // 门
    const std::string stored = Field(block().overlay.Title);
    EXPECT_EQ(stored.size(), 255u); // "a" and 127 whole characters
    EXPECT_EQ(vx::platform::AnsiToUtf8(stored), (QStringLiteral("a") + QString(127, QChar(0x95E8))).toStdString());
}

} // namespace
} // namespace vx::batch
