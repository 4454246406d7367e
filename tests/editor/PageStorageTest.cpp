// The storage rules of the pages (numbers, texts, times, lists), values from a foreign
// "config.dat", and the rules of the system and hardware pages, against real widgets.
#include "EditorFixture.h"

#include "config/editor/CHardwareLightInputDlg.h"
#include "config/editor/CSystemAccountDlg.h"
#include "config/editor/CSystemLanguageDlg.h"
#include "config/editor/CSystemMaintainDlg.h"
#include "config/editor/CSystemTimesetDlg.h"
#include "config/editor/CWarningMotionDlg.h"
#include "config/editor/FieldBindings.h"
#include "config/editor/WarningBlock.h"
#include "platform/CodePage.h"

#include <QCheckBox>
#include <QPushButton>

#include <filesystem>

using namespace vx;
using namespace vx::test;
using namespace vx::config::editor;

namespace {

using C = CSystemTimesetDlg;

// Only digits at the very start count: a leading space or minus sign gives 0, full-width digits
// give 0, and a run too large for int32 stops at 2147483647.
TEST(FieldStorage, NumbersStoreTheirLeadingDecimalDigits)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"12abc", 12}, {"abc", 0}, {"", 0}, {"007", 7}, {" 5", 0}, {"-5", 0}, {"65535", 65535},
        {"99999999999", 2147483647}, {"１２", 0},
    };
    // Each case pairs the typed text with the number it must store; the text is printed when a
    // case fails.
    for (auto [text, value] : cases)
        EXPECT_EQ(LeadingDecimal(QString::fromUtf8(text)), value) << text;
}

TEST(FieldStorage, TextsStoreAtMost255BytesAndNeverHalfACharacter)
{
    // The field holds at least 256 bytes, since byte 255 is read below.
    char field[settings::kTextFieldSize];
    // 300 two-byte characters: 127 of them fit (254 bytes); the 128th would be cut in half.
    TextToField(field, sizeof field, QString(300, QChar(0x4E2D)));
    // FieldText reads up to the terminator, so its length is the stored byte count.
    EXPECT_EQ(platform::FieldText(field).size(), 254u);
    // The last byte stays a terminator even though the text is far longer than the field.
    EXPECT_EQ(field[255], 0);
    // One ASCII letter first: 1 + 127 * 2 = 255 bytes exactly.
    TextToField(field, sizeof field, QStringLiteral("a") + QString(300, QChar(0x4E2D)));
    EXPECT_EQ(platform::FieldText(field).size(), 255u);
    // Reading the field back gives exactly the characters that fit, with no broken one at the end.
    EXPECT_EQ(FieldToText(field, sizeof field), QStringLiteral("a") + QString(127, QChar(0x4E2D)));
    // A character the code page lacks becomes "?"; the rest of the field is zero.
    std::memset(field, 'x', sizeof field);
    TextToField(field, sizeof field, QStringLiteral("ok\u0E01"));
    EXPECT_EQ(platform::FieldText(field), "ok?");
    // A byte far past the text is zero, so the whole rest of the field is cleared, not only the
    // byte after the text.
    EXPECT_EQ(field[200], 0);
}

// Typed letters are dropped from the port box, but a pasted text is kept as it is and the block
// takes its leading number, as LeadingDecimal does.
TEST_F(EditorTest, NumberBoxesTakeDigitKeysAndStoreTheLeadingNumberOfPastedText)
{
    openEditor();
    editor->ShowPage(C::kPageNumber);
    settle();
    auto* port = page(C::kPageNumber).control<QLineEdit>(C::NtpPort);
    port->setFocus();
    QTest::keyClicks(port, "8a0b");
    // "8a0b" typed key by key leaves only the digits.
    EXPECT_EQ(port->text(), QStringLiteral("80"));
    EXPECT_EQ(block().clock.ServerPort, 80);
    port->selectAll();
    port->insert(QStringLiteral("12abc"));
    EXPECT_EQ(block().clock.ServerPort, 12);
    port->selectAll();
    port->insert(QStringLiteral("abc"));
    // Text with no leading digit stores 0.
    EXPECT_EQ(block().clock.ServerPort, 0);
    // The brightness box is a plain text box: letters arrive, the number is what leads.
    auto* brightness = page(CHardwareLightInputDlg::kPageNumber).control<QLineEdit>(CHardwareLightInputDlg::LightVal);
    // No selectAll is needed: on a fresh installation this box starts empty, and the page need not
    // be shown for edits to store.
    brightness->insert(QStringLiteral("80%"));
    EXPECT_EQ(block().hardware.LightVal, 80);
}

// The box keeps all 10000 characters while the field gets the 127 that fit in 254 bytes plus a
// terminator, the same cut TextToField makes.
TEST_F(EditorTest, AHugePasteIntoATextBoxStoresAWhole255ByteText)
{
    openEditor();
    auto* server = page(C::kPageNumber).control<QLineEdit>(C::NtpServer);
    server->insert(QString(10000, QChar(0x6587)));
    EXPECT_EQ(platform::FieldText(block().clock.ServerIP).size(), 254u);
    EXPECT_EQ(block().clock.ServerIP[255], 0);
    EXPECT_EQ(server->text().size(), 10000);
}

// A file from another installation: values no control can show, a text without terminator.
TEST_F(EditorTest, ForeignValuesShowSomethingSensibleAndStayUntilTheUserChangesThem)
{
    // Out-of-range values are written into the block in memory and saved, then read back from disk
    // as another installation's file would be.
    settings::ConfigSettings& b = block();
    b.motion.gridSize = 99;
    b.motion.Enable = 5;
    b.motion.NightStartTime = {99, 99, 99};
    b.clock.timeZone = 99;
    b.clock.timeMode = 7;
    b.clock.deviceTime = {0, 0, 0, 0, 0, 0};
    b.clock.dstStart.hour = -4;
    b.maintain.Day = -3;
    b.hardware.LightMode = 42;
    b.language.language = 3;
    ASSERT_EQ(file->SaveSettings(), settings::kSettingsSaved);
    {
        // The account password fills its whole field, without a terminator.
        std::fstream raw(file->filePath(), std::ios::in | std::ios::out | std::ios::binary);
        // The field's place in the file is the block's file offset plus the field's offset inside
        // ConfigSettings.
        raw.seekp(settings::kSettingsBlockFileOffset + offsetof(settings::ConfigSettings, account.Password));
        // 256 letters are written, so no terminator is left in the field.
        raw << std::string(256, 'k');
    }
    // A new settings file rereads the patched bytes from disk.
    file = std::make_unique<settings::SettingsFile>(root);
    ASSERT_EQ(file->LoadSettings(), settings::kSettingsLoaded);
    const std::vector<unsigned char> loaded = bytesOf(block());

    openEditor();
    editor->ReloadPages();
    // Lists showing index -1 and clamped times must still not store anything while the pages are
    // filled.
    EXPECT_EQ(bytesOf(block()), loaded) << "reloading rewrote a value";

    auto& motion = *static_cast<CWarningMotionDlg*>(editor->page(CWarningMotionDlg::kPageNumber));
    EXPECT_EQ(motion.control<QComboBox>(CWarningMotionDlg::Grid)->currentIndex(), -1);
    // With an unknown grid size the grid still draws 9 cells.
    EXPECT_EQ(motion.grid()->cellCount(), 9);
    EXPECT_EQ(motion.control<QComboBox>(CWarningMotionDlg::Enable)->currentIndex(), -1);
    // A stored 99:99:99 shows as midnight.
    EXPECT_EQ(motion.control<QTimeEdit>(CWarningMotionDlg::NightStart)->time(), QTime(0, 0));
    CConfigPage& clock = page(C::kPageNumber);
    EXPECT_EQ(clock.control<QComboBox>(C::Zone)->currentIndex(), -1);
    // An all-zero device time shows as 1 January 2000.
    EXPECT_EQ(clock.control<QDateTimeEdit>(C::DeviceTime)->date(), QDate(2000, 1, 1));
    EXPECT_EQ(page(CSystemMaintainDlg::kPageNumber).control<QComboBox>(CSystemMaintainDlg::Day)->currentIndex(), -1);
    // The reading side takes at most 255 bytes of the unterminated field.
    EXPECT_EQ(page(CSystemAccountDlg::kPageNumber).control<QLineEdit>(CSystemAccountDlg::Password)->text(),
              QString(255, QLatin1Char('k')));

    // Saving writes the block as loaded.
    QTest::mouseClick(page(CSystemMaintainDlg::kPageNumber).saveButton(), Qt::LeftButton);
    EXPECT_EQ(prompts.messages.back(), QStringLiteral("保存成功"));
    settings::SettingsFile reread(root);
    ASSERT_EQ(reread.LoadSettings(), settings::kSettingsLoaded);
    EXPECT_EQ(bytesOf(reread.settings()), loaded);

    // A choice replaces the foreign value; the others stay.
    clock.control<QComboBox>(C::Zone)->setCurrentIndex(20);
    EXPECT_EQ(block().clock.timeZone, 20);
    EXPECT_EQ(block().motion.gridSize, 99);
}

TEST_F(EditorTest, AccountSaveRefusesDifferentPasswordsAndLeavesTheFile)
{
    // Saving first gives a file on disk to compare against.
    ASSERT_EQ(file->SaveSettings(), settings::kSettingsSaved);
    const std::vector<unsigned char> before = fileBytes();
    openEditor();
    CConfigPage& account = page(CSystemAccountDlg::kPageNumber);
    account.control<QLineEdit>(CSystemAccountDlg::Password)->insert(QStringLiteral("one"));
    // "one" and "onE" differ only in case and still count as different.
    account.control<QLineEdit>(CSystemAccountDlg::Confirm)->insert(QStringLiteral("onE"));
    QTest::mouseClick(account.saveButton(), Qt::LeftButton);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages.back(), QStringLiteral("两次密码不同！"));
    EXPECT_EQ(fileBytes(), before);

    // Once the confirmation matches, the same save succeeds and the file changes.
    account.control<QLineEdit>(CSystemAccountDlg::Confirm)->setText(QStringLiteral("one"));
    QTest::mouseClick(account.saveButton(), Qt::LeftButton);
    EXPECT_EQ(prompts.messages.back(), QStringLiteral("保存成功"));
    EXPECT_NE(fileBytes(), before);
}

TEST_F(EditorTest, AFileThatCannotBeWrittenReportsSaveFailedAndKeepsTheValues)
{
    ASSERT_EQ(file->SaveSettings(), settings::kSettingsSaved);
    // With the file read-only, the save has to fail; the checks that follow are non-fatal, so the
    // permissions are always restored at the end.
    std::filesystem::permissions(file->filePath(), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    openEditor();
    page(19).control<QComboBox>(CSystemLanguageDlg::Language)->setCurrentIndex(1);
    QTest::mouseClick(page(19).saveButton(), Qt::LeftButton);
    EXPECT_EQ(prompts.messages.back(), QStringLiteral("保存失败"));
    // The value chosen before the failed save stays in the block in memory.
    EXPECT_EQ(block().language.language, 1);
    std::filesystem::permissions(file->filePath(), std::filesystem::perms::owner_all);
}

// The lists show initial choices that differ from the zeros in the block, and opening the editor
// does not store those choices.
TEST_F(EditorTest, AFreshInstallationShowsTheInitialChoicesWhileTheRecordsHoldZero)
{
    openEditor();
    EXPECT_EQ(page(C::kPageNumber).control<QComboBox>(C::Zone)->currentIndex(), C::kInitialTimeZone);
    // The maintenance day list starts at index 7 even though Day holds 0.
    EXPECT_EQ(page(CSystemMaintainDlg::kPageNumber).control<QComboBox>(CSystemMaintainDlg::Day)->currentIndex(), 7);
    EXPECT_EQ(page(20).control<QComboBox>(CHardwareLightInputDlg::LightMode)->currentText(), QStringLiteral("ZIZ暖光灯板"));
    EXPECT_EQ(page(20).control<QLineEdit>(CHardwareLightInputDlg::LightVal)->text(), QString());
    EXPECT_EQ(block().clock.timeZone, 0);
    EXPECT_EQ(block().maintain.Day, 0);
    EXPECT_EQ(block().hardware.LightMode, 0);
    // Saved and reloaded, the pages show what is stored.
    QTest::mouseClick(page(C::kPageNumber).saveButton(), Qt::LeftButton);
    editor->ReloadPages();
    EXPECT_EQ(page(C::kPageNumber).control<QComboBox>(C::Zone)->currentIndex(), 0);
    EXPECT_EQ(page(CSystemMaintainDlg::kPageNumber).control<QComboBox>(CSystemMaintainDlg::Day)->currentIndex(), 0);
    EXPECT_EQ(page(20).control<QComboBox>(CHardwareLightInputDlg::LightMode)->currentIndex(), 0);
}

// isVisibleTo(&clock) asks whether a row would show within the page, independent of whether the
// window itself is on screen.
TEST_F(EditorTest, TheClockUpdateModeDecidesWhichRowsShowAndTheRowsMoveUp)
{
    openEditor();
    editor->ShowPage(C::kPageNumber);
    settle();
    CConfigPage& clock = page(C::kPageNumber);
    auto shown = [&](int id) { return clock.controlWidget(id)->isVisibleTo(&clock); };
    auto combo = [&](int id) { return clock.control<QComboBox>(id); };
    EXPECT_TRUE(shown(C::NtpServer));
    EXPECT_FALSE(shown(C::DeviceTime));
    // The DST row's y in NTP mode is the reference for the row moves below.
    const int dstRowInNtpMode = clock.controlWidget(C::Dst)->y();

    // A stored device time, reloaded, is what manual mode must show.
    block().clock.deviceTime = {2025, 12, 24, 18, 30, 0};
    editor->ReloadPages();
    // Mode 2 hides both the manual time row and all NTP rows, so the DST row moves above its
    // NTP-mode place.
    combo(C::Mode)->setCurrentIndex(2);
    EXPECT_EQ(block().clock.timeMode, 2);
    for (int id : {C::TimeLabel, C::DeviceTime, C::SetTime, C::NtpServer, C::NtpPort, C::Refresh, C::RefreshUnit})
        EXPECT_FALSE(shown(id)) << id;
    const int dstRowInCloudMode = clock.controlWidget(C::Dst)->y();
    EXPECT_LT(dstRowInCloudMode, dstRowInNtpMode);

    combo(C::Mode)->setCurrentIndex(1);
    EXPECT_TRUE(shown(C::DeviceTime));
    EXPECT_FALSE(shown(C::NtpPort));
    EXPECT_EQ(clock.control<QDateTimeEdit>(C::DeviceTime)->dateTime(), QDateTime(QDate(2025, 12, 24), QTime(18, 30)));
    // Manual mode shows one row more than mode 2 and fewer than NTP mode, so the DST row sits
    // between the two.
    EXPECT_GT(clock.controlWidget(C::Dst)->y(), dstRowInCloudMode);
    EXPECT_LT(clock.controlWidget(C::Dst)->y(), dstRowInNtpMode);
    // The time row takes the place of the first NTP row.
    combo(C::Mode)->setCurrentIndex(0);
    const int ntpRow = clock.controlWidget(C::NtpServer)->y();
    combo(C::Mode)->setCurrentIndex(1);
    EXPECT_EQ(clock.controlWidget(C::DeviceTime)->y(), ntpRow);
}

TEST_F(EditorTest, DaylightSavingControlsFollowTheirEnableList)
{
    openEditor();
    CConfigPage& clock = page(C::kPageNumber);
    const int controls[] = {C::StartMonth, C::StartWeek, C::StartWeekday, C::StartTime, C::EndMonth,
                            C::EndWeek,    C::EndWeekday, C::EndTime,     C::Delta};
    for (int id : controls)
        EXPECT_FALSE(clock.controlWidget(id)->isEnabled()) << id;
    // Index 1 of the DST list enables all nine controls; index 0 disables them.
    clock.control<QComboBox>(C::Dst)->setCurrentIndex(1);
    for (int id : controls)
        EXPECT_TRUE(clock.controlWidget(id)->isEnabled()) << id;
    clock.control<QTimeEdit>(C::EndTime)->setTime(QTime(4, 5, 6));
    // Comparing as arrays reports all three time fields in one message; the time box writes only
    // hour, minute and second, so the month stays 0.
    EXPECT_EQ((std::array{block().clock.dstEnd.hour, block().clock.dstEnd.minute, block().clock.dstEnd.second}),
              (std::array{4, 5, 6}));
    EXPECT_EQ(block().clock.dstEnd.month, 0);
}

TEST_F(EditorTest, MaintenanceDayAndTimeFollowTheEnableList)
{
    openEditor();
    CConfigPage& maintain = page(CSystemMaintainDlg::kPageNumber);
    EXPECT_FALSE(maintain.controlWidget(CSystemMaintainDlg::Day)->isEnabled());
    EXPECT_FALSE(maintain.controlWidget(CSystemMaintainDlg::Time)->isEnabled());
    maintain.control<QComboBox>(CSystemMaintainDlg::Enable)->setCurrentIndex(1);
    EXPECT_TRUE(maintain.controlWidget(CSystemMaintainDlg::Day)->isEnabled());
    EXPECT_TRUE(maintain.controlWidget(CSystemMaintainDlg::Time)->isEnabled());
    // The enable rule is applied again on reload, not only on a user's choice: a stored 0 disables
    // the day and time again.
    block().maintain.Enable = 0;
    editor->ReloadPages();
    EXPECT_FALSE(maintain.controlWidget(CSystemMaintainDlg::Day)->isEnabled());
}

} // namespace
