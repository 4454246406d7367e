/*
 * Tests the system configuration dialog and the rules behind it: the edit filter on the search
 * time, the leading-number parse, saving to the Config section of the settings file, and refusing
 * values that are out of range. RecordingPrompts records each message the dialog shows, so a test
 * can compare the whole sequence. SetUp resets the shared settings before each dialog is built.
 * ini and iniText read back what the save wrote into the per-test directory.
 */
#include "TempDir.h"
#include "support/QtTestApp.h"

#include "app/CSettingSysConfigDlg.h"
#include "core/SysConfigRules.h"
#include "platform/PrivateProfile.h"
#include "platform/UserPrompts.h"
#include "resources/StringIds.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>

using namespace vx;
using namespace vx::app;
using namespace vx::core;

namespace {

// Records the text of every shown message, answers every question with no and returns empty paths
// from the file choosers, so no test waits for a user.
class RecordingPrompts final : public platform::UserPrompts {
public:
    void showMessage(const QString& text, const QString&) override { messages << text; }
    bool ask(platform::Question) override { return false; }
    QString chooseOpenFile(const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&) override { return {}; }
    QStringList messages;
};


class SysConfigDialogTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        TestApp();
        // These known starting values are what the first test expects the dialog to show ("9",
        // index 0) and what the refusal test expects to find unchanged.
        settings.setSearchTime(9);
        settings.setLanguage(0);
    }
    // The -1 default tells an absent key apart from a saved 0.
    int ini(const char* key) { return platform::GetPrivateProfileIntA("Config", key, -1, IniPath(dir)); }
    std::string iniText(const char* key)
    {
        std::string text;
        platform::GetPrivateProfileStringA("Config", key, "", text, IniPath(dir));
        return text;
    }
    IniSettings settings;
    RecordingPrompts prompts;
};

// Returns the first QPushButton child found, and the tests rely on that being the save button.
QPushButton* saveButton(QDialog& dialog)
{
    return dialog.findChild<QPushButton*>();
}

} // namespace

TEST(SysConfigRules, EditFilterAndLeadingNumber)
{
    struct Case {
        const char* typed;
        // Values above 120 become "120", while leading zeros, empty text and non-digits pass the
        // filter unchanged and are judged only when saving.
        const char* shown;
    } cases[] = {{"120", "120"}, {"121", "120"}, {"9999", "120"}, {"007", "007"}, {"", ""}, {"abc", "abc"}};
    for (const Case& c : cases)
        EXPECT_EQ(FilterSearchTimeText(c.typed), c.shown) << c.typed;
    // Leading spaces are skipped and parsing stops at the first non-digit, so "x42" yields 0.
    EXPECT_EQ(LeadingNumber(" 42x"), 42);
    EXPECT_EQ(LeadingNumber("x42"), 0);
}

TEST_F(SysConfigDialogTest, ShowsCurrentValuesAndSavesAsTyped)
{
    CSettingSysConfigDlg dialog(settings, dir, prompts);
    dialog.showCentred();
    EXPECT_EQ(dialog.searchTimeEdit()->text(), "9");
    EXPECT_EQ(dialog.languageCombo()->currentIndex(), 0);
    EXPECT_EQ(dialog.windowTitle(), "系统配置");
    ASSERT_EQ(dialog.languageCombo()->count(), 2);
    EXPECT_EQ(dialog.languageCombo()->itemText(1), "English");

    dialog.searchTimeEdit()->clear();
    // Typed key by key, "5" and "50" pass and "500" is replaced by "120".
    QTest::keyClicks(dialog.searchTimeEdit(), "500"); // typing above 120 shows "120"
    EXPECT_EQ(dialog.searchTimeEdit()->text(), "120");
    dialog.searchTimeEdit()->setText("007");
    dialog.languageCombo()->setCurrentIndex(1);
    QTest::mouseClick(saveButton(dialog), Qt::LeftButton);

    EXPECT_EQ(prompts.messages, QStringList{"保存成功"});
    EXPECT_EQ(settings.searchTime(), 7);
    // The file keeps the text exactly as typed, while the in-memory setting holds the parsed 7.
    EXPECT_EQ(iniText("SearchTime"), "007");
    EXPECT_EQ(ini("Langue"), 1);
    // A successful save closes the dialog.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(settings.language(), 0); // the language applies from the next start
}

TEST_F(SysConfigDialogTest, RefusesFourAndTextWithoutWriting)
{
    CSettingSysConfigDlg dialog(settings, dir, prompts);
    for (const char* typed : {"4", "", "0"}) {
        dialog.showCentred();
        dialog.searchTimeEdit()->setText(typed);
        QTest::mouseClick(saveButton(dialog), Qt::LeftButton);
        // Each refused value resets the edit to "5" and leaves the dialog open for another try.
        EXPECT_EQ(dialog.searchTimeEdit()->text(), "5") << typed;
        EXPECT_TRUE(dialog.isVisible()) << typed;
    }
    EXPECT_EQ(prompts.messages, QStringList({"超出范围！", "超出范围！", "超出范围！"}));
    EXPECT_EQ(settings.searchTime(), 9);
    // No refused save creates the settings file.
    EXPECT_FALSE(std::filesystem::exists(root / IniFileName));
}

TEST_F(SysConfigDialogTest, ReadOnlySettingsFileIsReportedNotClaimedSaved)
{
    // The file is made owner-read-only so that the save's write fails.
    writeFile(IniFileName, "[Config]\r\nSearchTime=9\r\n");
    std::filesystem::permissions(root / IniFileName, std::filesystem::perms::owner_read);
    // Called without the dialog, so the outcome's message id can be checked directly.
    const SysConfigSaveOutcome outcome = SaveSysConfig("30", 0, dir, settings);
    EXPECT_EQ(outcome.messageId, ids::SaveFailed);
    EXPECT_EQ(settings.searchTime(), 30); // still applies to this run
    EXPECT_EQ(ini("SearchTime"), 9);
}
