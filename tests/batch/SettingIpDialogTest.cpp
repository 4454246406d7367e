// The address assignment dialog's rules, driven through its controls (offscreen).

#include "FixedNetworkSource.h"

#include "batch/ui/CSettingIPDlg.h"
#include "discovery/AdapterList.h"
#include "platform/CodePage.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "settings/SettingsFile.h"
#include "support/QtTestApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vx::batch {
namespace {

// Turns a settings text field of kTextFieldSize chars into a std::string through FieldText, so it
// can be compared with literals.
std::string Field(const char (&field)[vx::settings::kTextFieldSize])
{
    return std::string(vx::platform::FieldText(field));
}

// Each test gets a fresh temporary directory for the settings file, an adapter list drawn from the
// two fixed adapters, and a dialog built on both.
class SettingIpDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        settingsFile = std::make_unique<vx::settings::SettingsFile>(dir.path().toStdString());
        // Saving the defaults first puts a file on disk, so onDisk can load one even in tests that
        // never save.
        ASSERT_EQ(settingsFile->SaveSettings(), vx::settings::kSettingsSaved); // the defaults on disk
        // The refresh callback counts its calls and re-reads the adapters from source, so changes
        // made to source before the dialog is shown reach the combo box.
        dialog = std::make_unique<CSettingIPDlg>(*settingsFile, adapters, [this] {
            ++refreshes;
            adapters.EnumerateAdapters(source);
        });
    }
    // The dialog's clicks and edits show up through this reference, so the dialog works on this
    // same settings object.
    vx::settings::AddressAssignSettings& assign() { return settingsFile->settings().assign; }
    void setAssign(int mode, int adapter, const char* start, const char* mask, const char* gateway)
    {
        assign().mode = mode;
        assign().adapterIndex = adapter;
        vx::platform::CopyToField(assign().startAddress, start);
        vx::platform::CopyToField(assign().subnetMask, mask);
        vx::platform::CopyToField(assign().gateway, gateway);
    }
    // The settings file as written to disk.
    vx::settings::AddressAssignSettings onDisk()
    {
        // A second SettingsFile on the same directory loads only what was written, apart from the
        // in-memory settings the dialog edits.
        vx::settings::SettingsFile file(dir.path().toStdString());
        EXPECT_EQ(file.LoadSettings(), vx::settings::kSettingsLoaded);
        return file.settings().assign;
    }
    QStringList fields() const
    {
        return {dialog->addressField()->text(), dialog->maskField()->text(), dialog->gatewayField()->text()};
    }

    // Members are destroyed in reverse order, so the dialog goes before the settings file and
    // adapter list it was built on, and the directory goes last.
    QTemporaryDir dir;
    test::FixedNetworkSource source = test::TwoAdapters();
    vx::discovery::AdapterList adapters;
    std::unique_ptr<vx::settings::SettingsFile> settingsFile;
    std::unique_ptr<CSettingIPDlg> dialog;
    int refreshes = 0;
};

TEST_F(SettingIpDialogTest, CaptionsComeFromTheStringTable)
{
    EXPECT_EQ(dialog->windowTitle(), vx::res::LoadText(ids::SetIpTitle));
    EXPECT_EQ(dialog->startAddressMode()->text(), vx::res::LoadText(ids::StartAddressMode));
    EXPECT_EQ(dialog->fixedAddressMode()->text(), vx::res::LoadText(ids::FixedAddressMode));
    EXPECT_EQ(dialog->okButton()->text(), vx::res::LoadText(ids::Ok));
    EXPECT_EQ(dialog->cancelButton()->text(), vx::res::LoadText(ids::Cancel));
}

TEST_F(SettingIpDialogTest, ShowingSelectsTheSavedAdapterAndModeAndFillsEmptySettings)
{
    struct {
        int mode;
        bool startTicked;
        bool fixedTicked;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Hiding first lets each show run the dialog's opening again, which re-reads the adapters
        // and takes in the settings just written.
        dialog->hide();
        // The start address is kept; the empty mask and gateway come from adapter 1 ("Lab").
        setAssign(c.mode, 1, "10.0.0.77", "", "");
        dialog->show();
        EXPECT_EQ(dialog->adapterCombo()->count(), 2);
        EXPECT_EQ(dialog->adapterCombo()->itemText(0), QStringLiteral("LAN"));
        EXPECT_EQ(dialog->adapterCombo()->currentIndex(), 1);
        EXPECT_EQ(dialog->startAddressMode()->isChecked(), c.startTicked);
        EXPECT_EQ(dialog->fixedAddressMode()->isChecked(), c.fixedTicked);
        // The filled mask and gateway are written into the settings as well, whatever the mode,
        // mode 0 included.
        EXPECT_EQ(fields(), (QStringList{"10.0.0.77", "255.0.0.0", "10.0.0.1"}));
        EXPECT_EQ(Field(assign().subnetMask), "255.0.0.0");
        EXPECT_EQ(Field(assign().gateway), "10.0.0.1");
        EXPECT_EQ(assign().mode, c.mode);
        EXPECT_EQ(assign().adapterIndex, 1);
    }
    EXPECT_EQ(refreshes, 3); // the adapters are read anew at each opening
}

// An adapter's name is shown whole where it fits the widened box, else without its middle;
// its tooltip holds it whole.
TEST_F(SettingIpDialogTest, AdapterNamesAreShownWholeOrWithoutTheirMiddleAndWholeInTheTooltip)
{
    const QString usual = QStringLiteral("Intel(R) Ethernet Connection (7) I219-LM");
    const QString overlong =
        QStringLiteral("Realtek PCIe GbE Family Controller with an extraordinarily long vendor description #2 (Virtual "
                       "Switch Extension Adapter)");
    source.list[0].description = usual.toStdString();
    source.list[1].description = overlong.toStdString();
    setAssign(0, 0, "", "", "");
    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    // Parented to owner and opened with showCentred; its callback refills the adapters from
    // source, which picks up the two descriptions set above.
    auto* shown = new CSettingIPDlg(*settingsFile, adapters, [this] { adapters.EnumerateAdapters(source); }, &owner);
    shown->showCentred();
    QComboBox* combo = shown->adapterCombo();
    ASSERT_EQ(combo->count(), 2);

    EXPECT_EQ(combo->itemText(0), usual);
    EXPECT_EQ(combo->itemData(0, Qt::ToolTipRole).toString(), usual);
    EXPECT_EQ(combo->toolTip(), usual);
    // The box leaves the chosen name room enough to show it as it is.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.currentText = combo->currentText();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    // The width of the edit field is taken from the style for the combo's current state and must
    // be at least the name's pixel width, so the usual name is shown uncut.
    EXPECT_GE(field.width(), combo->fontMetrics().horizontalAdvance(usual)) << "the name is cut";

    const QString elided = combo->itemText(1);
    EXPECT_NE(elided, overlong);
    EXPECT_TRUE(elided.startsWith(QStringLiteral("Realtek PCIe"))) << elided.toStdString();
    EXPECT_TRUE(elided.endsWith(QStringLiteral("Adapter)"))) << elided.toStdString();
    // The overlong name is elided in the middle: its start and end survive, and it is no wider in
    // pixels than kAdapterNameWidth. The item tooltip and, once chosen, the combo's own tooltip
    // keep the full text.
    EXPECT_LE(combo->fontMetrics().horizontalAdvance(elided), CSettingIPDlg::kAdapterNameWidth);
    EXPECT_EQ(combo->itemData(1, Qt::ToolTipRole).toString(), overlong);
    combo->setCurrentIndex(1);
    EXPECT_EQ(combo->toolTip(), overlong);
    // Deleting the child first removes it from owner's children, so the owner's destructor does
    // not reach it again.
    delete shown;
}

TEST_F(SettingIpDialogTest, SavedAdapterIndexBeyondTheListLeavesEverythingAlone)
{
    // Index 2 is past the two adapters, so show neither selects nor fills anything. The saved
    // index and empty fields stay, and even with mode 1 saved the start box is left unticked.
    setAssign(1, 2, "", "", "");
    dialog->show();
    EXPECT_EQ(dialog->adapterCombo()->count(), 2);
    EXPECT_FALSE(dialog->startAddressMode()->isChecked());
    EXPECT_EQ(fields(), (QStringList{"", "", ""}));
    EXPECT_EQ(Field(assign().startAddress), "");
    EXPECT_EQ(assign().adapterIndex, 2);
}

TEST_F(SettingIpDialogTest, ModeBoxesExcludeEachOther)
{
    setAssign(0, 0, "192.168.1.50", "255.255.255.0", "192.168.1.1");
    dialog->show();
    QCheckBox* start = dialog->startAddressMode();
    QCheckBox* fixed = dialog->fixedAddressMode();
    struct {
        QCheckBox* clicked;
        int mode;
        bool startTicked;
        bool fixedTicked;
    } steps[] = {
        {start, 1, true, false}, {fixed, 2, false, true}, {start, 1, true, false},
        {start, 0, false, false}, {fixed, 2, false, true}, {fixed, 0, false, false},
    };
    for (const auto& s : steps) {
        // Each click lands near the left edge at mid-height. Ticking one box unticks the other,
        // and clicking a ticked box (steps four and six) unticks it and sets mode 0.
        QTest::mouseClick(s.clicked, Qt::LeftButton, {}, QPoint(4, s.clicked->height() / 2));
        EXPECT_EQ(assign().mode, s.mode);
        EXPECT_EQ(start->isChecked(), s.startTicked);
        EXPECT_EQ(fixed->isChecked(), s.fixedTicked);
    }
}

TEST_F(SettingIpDialogTest, ChoosingAnAdapterCopiesItsAddressesAndSaves)
{
    setAssign(1, 1, "10.0.0.77", "255.0.0.0", "10.0.0.1");
    dialog->show();
    // Setting the index in code triggers the same handling as a user's choice: the fields and
    // settings take adapter 0's values and the file is saved at once, as onDisk confirms.
    dialog->adapterCombo()->setCurrentIndex(0);
    // The adapter's last address with its mask, and its first gateway.
    EXPECT_EQ(fields(), (QStringList{"172.16.5.9", "255.255.0.0", "192.168.1.1"}));
    EXPECT_EQ(Field(assign().startAddress), "172.16.5.9");
    EXPECT_EQ(Field(assign().subnetMask), "255.255.0.0");
    EXPECT_EQ(Field(assign().gateway), "192.168.1.1");
    EXPECT_EQ(assign().adapterIndex, 0);
    const vx::settings::AddressAssignSettings disk = onDisk();
    EXPECT_EQ(disk.adapterIndex, 0);
    EXPECT_EQ(Field(disk.startAddress), "172.16.5.9");
}

TEST_F(SettingIpDialogTest, FieldEditsReachTheSettingsAtOnceAndCancelKeepsThem)
{
    setAssign(1, 0, "192.168.1.50", "255.255.255.0", "192.168.1.1");
    dialog->show();
    struct {
        QLineEdit* field;
        const char* typed;
        // Points straight at the setting's char array; the settings object lives in settingsFile
        // for the whole test, so these pointers stay valid through the loop.
        char* setting;
    } edits[] = {{dialog->addressField(), "10.1.2.3", assign().startAddress},
                 {dialog->maskField(), "255.255.0.0", assign().subnetMask},
                 {dialog->gatewayField(), "10.1.0.1", assign().gateway}};
    for (const auto& e : edits) {
        e.field->clear();
        QTest::keyClicks(e.field, e.typed);
        // Every keystroke reaches the setting without any OK press, so the setting equals the
        // typed text as soon as typing ends.
        EXPECT_EQ(std::string(vx::platform::FieldText(e.setting, vx::settings::kTextFieldSize)), e.typed);
    }
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Field(assign().startAddress), "10.1.2.3"); // not undone
    EXPECT_NE(Field(onDisk().startAddress), "10.1.2.3"); // and not saved
}

TEST_F(SettingIpDialogTest, OkSavesAndHides)
{
    setAssign(2, 0, "192.168.1.50", "255.255.255.0", "192.168.1.1");
    dialog->show();
    dialog->addressField()->clear();
    QTest::keyClicks(dialog->addressField(), "192.168.9.9");
    // OK writes the settings to disk before hiding, including mode 2 set before show and the typed
    // address.
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    const vx::settings::AddressAssignSettings disk = onDisk();
    EXPECT_EQ(Field(disk.startAddress), "192.168.9.9");
    EXPECT_EQ(disk.mode, 2);
}

TEST_F(SettingIpDialogTest, AddressFieldsTakeOnlyDottedNumbers)
{
    setAssign(0, 0, "", "", "");
    dialog->show();
    QLineEdit* field = dialog->addressField();
    struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"10.0.0.1", "10.0.0.1"}, {"abc", ""}, {"300.1", "30.1"}, {"1.2.3.4.5", "1.2.3.45"}, {"1..2", "1.2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        field->clear();
        QTest::keyClicks(field, c.typed);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.kept));
    }
}

} // namespace
} // namespace vx::batch
