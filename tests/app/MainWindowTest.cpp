// The real main window, offscreen, against an in-process simulator.
#include "TempDir.h"
#include "support/QtTestApp.h"
#include "support/CoreLab.h"
#include "config/ConfigRun.h"
#include "config/editor/CMutiTreeCtrl.h"
#include "config/editor/COtherSetDlg.h"
#include "config/editor/CSystemLanguageDlg.h"
#include "resources/MainDialogIds.h"

#include "access/HeadlessWindowPort.h"
#include "core/IniSettings.h"
#include "app/CVexmundDlg.h"
#include "app/MainWindowLoop.h"
#include "labels/ui/CCloudIDDlg.h"
#include "labels/ui/CDlgReportPrintPreview.h"
#include "video/ui/CImageTestDlg.h"
#include "batch/ui/CSettingIPDlg.h"
#include "resources/StringIds.h"
#include "settings/SettingsFile.h"
#include "device/DeviceRecord.h"
#include "discovery/DiscoveryCore.h"
#include "discovery/ui/CReportCtrl.h"
#include "access/WindowEvents.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/NetGuard.h"
#include "resources/StringTables.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QComboBox>
#include <QPushButton>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>

using namespace vx;
using vx::camsim::NumberedLabFleet;
using vx::test::RunUntil;

namespace {

// Each test builds the real CVexmundDlg over a temporary folder, against a simulated camera fleet.
// It calls startLab before openAndSettle, so the lab address is in the environment before the
// window exists.
class MainWindowTest : public TempDirTest {
protected:
    // Order matters here: the temporary folder, then the Qt application, then the loopback-only
    // network guard, then the time scale. The guard keeps searches on local addresses, where the
    // simulator listens.
    void SetUp() override
    {
        TempDirTest::SetUp();
        TestApp();
        platform::SetNetGuardLoopbackOnly(true);
        // A nominal 5 s search lasts 1 s: long enough for a loaded machine (sanitizers, tests
        // in parallel) to collect every answer.
        platform::SetTimeScale(0.2);
    }
    void TearDown() override
    {
        // The window is destroyed while the simulator still runs. After that the simulator stops,
        // the string tables return to the built-in texts, and the time scale returns to 1, so
        // later tests start unchanged.
        window.reset();
        if (sim)
            sim->stop();
        res::UseBuiltInStrings();
        platform::SetTimeScale(1.0);
        TempDirTest::TearDown();
    }

    void startLab(camsim::FleetSpec fleet)
    {
        sim = std::make_unique<camsim::Simulator>(std::move(fleet));
        std::string error;
        // A failed ASSERT inside this helper returns only from the helper; the calling test keeps
        // running.
        ASSERT_TRUE(sim->start(error)) << error;
        setenv("VEXMUND_LAB", sim->labAddress().c_str(), 1);
    }

    // Opens the window and waits until its first search and logins are done.
    void openAndSettle()
    {
        window = std::make_unique<app::CVexmundDlg>(settings, dir, &prompts);
        // The spy is attached before show(), so a firstSearchSettled emitted during show is still
        // counted.
        QSignalSpy settled(window.get(), &app::CVexmundDlg::firstSearchSettled);
        window->show();
        ASSERT_TRUE(RunUntil([&] { return settled.count() > 0; }, 60000));
    }

    QString label(int id) { return window->control<QLabel>(id)->text(); }
    void click(int id) { QTest::mouseClick(window->control<QAbstractButton>(id), Qt::LeftButton); }
    discovery::DeviceTable& table() { return window->core().table(); }

    // Clicks the check box of a row as a user would.
    void clickCheckBox(int row)
    {
        // The check-box rectangle is computed through the list's own style from the row's visual
        // rectangle. The click lands on the indicator itself rather than the cell centre, so the
        // view's normal click handling toggles it.
        discovery::CReportCtrl* list = window->deviceList();
        const QModelIndex index = table().index(row, 0);
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualRect(index);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    }

    core::IniSettings settings;
    access::RecordingPrompts prompts;
    std::unique_ptr<camsim::Simulator> sim;
    std::unique_ptr<app::CVexmundDlg> window;
};

} // namespace

TEST_F(MainWindowTest, FirstSearchFillsTheListAndTicksFollowTheButtons)
{
    startLab(NumberedLabFleet(5));
    openAndSettle();
    ASSERT_EQ(table().RowCount(), 5);
    EXPECT_EQ(label(ctl::TotalCount), "5");
    EXPECT_EQ(table().GetCellText(0, 0), "192.168.1.11");
    EXPECT_EQ(table().data(table().index(0, 0), discovery::DeviceTable::LinkTextRole).toString(),
              "http://192.168.1.11");
    EXPECT_TRUE(window->control<QWidget>(ctl::SearchDevices)->isEnabled());

    // Five rows come from NumberedLabFleet(5), starting at 192.168.1.11.
    click(ctl::TickAllButton); // "全选"
    EXPECT_EQ(label(ctl::TickedCount), "5");
    click(ctl::TickAllButton); // twice: nothing changes
    EXPECT_EQ(label(ctl::TickedCount), "5");
    click(ctl::InvertTicksButton); // "反选"
    EXPECT_EQ(label(ctl::TickedCount), "0");

    // Ticking rows 0, 2 and 4 from zero ticks gives 3. Inverting then leaves rows 1 and 3, so the
    // label reads 2.
    for (int row : {0, 2, 4})
        clickCheckBox(row);
    EXPECT_EQ(label(ctl::TickedCount), "3");
    click(ctl::InvertTicksButton);
    EXPECT_EQ(label(ctl::TickedCount), "2");
    EXPECT_TRUE(table().IsTicked(1));
    EXPECT_FALSE(table().IsTicked(0));
}

TEST_F(MainWindowTest, TicksAreLockedDuringACommandAndKeysAndHeaderChangeNothing)
{
    startLab(NumberedLabFleet(5));
    openAndSettle();
    ASSERT_EQ(table().RowCount(), 5);
    discovery::CReportCtrl* list = window->deviceList();

    // Setting busy by hand stands for a running command: the click must not tick anything.
    window->state().busy = 1;
    clickCheckBox(1);
    EXPECT_FALSE(table().IsTicked(1));
    EXPECT_EQ(label(ctl::TickedCount), "0");
    window->state().busy = 0;
    clickCheckBox(1);
    EXPECT_TRUE(table().IsTicked(1)); // the same click works when no command runs

    // The space key on a selected row must leave its tick unchanged.
    list->setFocus();
    list->selectRow(3);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(table().IsTicked(3));

    const QString first = table().GetCellText(0, 0);
    const QRect header = list->horizontalHeader()->rect();
    // A click on the first header section must not reorder the rows; the first cell stays the
    // same.
    QTest::mouseClick(list->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(list->columnWidth(0) / 2, header.height() / 2));
    EXPECT_EQ(table().GetCellText(0, 0), first);

    // Escape must not close the main window.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, ClosingDuringTheSearchOrItsLoginsIsClean)
{
    startLab(NumberedLabFleet(20));
    // Close while the search collects, then while the logins that follow it run.
    const std::function<bool(app::CVexmundDlg&)> moments[] = {
        [](app::CVexmundDlg& w) { return w.state().searchLogin.load() == 1; },
        [](app::CVexmundDlg& w) { return w.core().table().RowCount() > 0 && w.state().busy.load() == 1; },
    };
    // Each moment gets a fresh window on the same simulator. The window is reset at the end of
    // each pass, so the next one starts clean.
    for (const auto& moment : moments) {
        window = std::make_unique<app::CVexmundDlg>(settings, dir, &prompts);
        window->show();
        ASSERT_TRUE(RunUntil([&] { return moment(*window); }, 20000));
        window->close();
        EXPECT_FALSE(window->isVisible());
        // Closing empties the device table at once, while the window object still exists.
        EXPECT_EQ(table().RowCount(), 0);
        // Every session the search opened is gone from the cameras.
        EXPECT_TRUE(RunUntil([&] {
            for (size_t i = 0; i < sim->cameraCount(); ++i)
                if (sim->sessionCount(i) > 0)
                    return false;
            return true;
        }, 10000));
        // Closing also writes config.dat into the temporary folder.
        EXPECT_TRUE(std::filesystem::exists(root / "config.dat"));
        window.reset();
    }
}

TEST_F(MainWindowTest, WithoutAdaptersTheWindowOpensEmptyAndSearchReportsIt)
{
    camsim::FleetSpec fleet = NumberedLabFleet(3);
    // With no adapters in the fleet, the first search finds nothing, and a manual search only
    // brings the message below.
    fleet.adapters.clear();
    startLab(std::move(fleet));
    openAndSettle();
    EXPECT_EQ(table().RowCount(), 0);
    click(ctl::SearchDevices);
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_EQ(prompts.messages.back(), "没有发现有效网卡！");
}

TEST_F(MainWindowTest, EnglishModuleGivesEnglishCaptions)
{
    // The English module built with the program is copied into the settings folder. With Langue=1,
    // ReadStartupSettings loads it even though 2052 is passed as the system language.
    std::filesystem::copy_file(std::string(VEXMUND_BINARY_DIR) + "/bin/" + res::EnglishModuleFile,
                               root / res::EnglishModuleFile);
    writeFile(core::IniFileName, "[Config]\r\nLangue=1\r\n");
    const core::StartupResult startup = core::ReadStartupSettings(dir, 2052);
    ASSERT_TRUE(startup.englishModuleLoaded);
    // The language is handed to the settings before the window opens, so the captions are English
    // from the start.
    settings.setLanguage(startup.language);
    startLab(NumberedLabFleet(1));
    openAndSettle();
    EXPECT_EQ(window->control<QAbstractButton>(ctl::SearchDevices)->text(), "Search Devices");
    EXPECT_EQ(window->control<QAbstractButton>(ctl::TickAllButton)->text(), "All");
    EXPECT_EQ(table().headerData(0, Qt::Horizontal).toString(), "IP Address");
    EXPECT_TRUE(window->control<QAbstractButton>(ctl::LanguageEnglish)->isChecked());
}

TEST_F(MainWindowTest, EndOfAConfigurationRunMarksTheAddressTakenTwice)
{
    startLab(NumberedLabFleet(4));
    openAndSettle();
    ASSERT_EQ(table().RowCount(), 4);
    // The prepared LAN address and the records of rows 1 and 2 are set to the same address,
    // 192.168.1.200. This makes a taken address that the end of the run must report.
    platform::CopyToField(window->core().settingsFile().settings().lan.IPAddress, "192.168.1.200");
    DevicePtr first = table().RowDevice(1);
    DevicePtr second = table().RowDevice(2);
    SetRecordText(*first, first->ipAddress, "192.168.1.200");
    SetRecordText(*second, second->ipAddress, "192.168.1.200");

    // The run never takes the controls.
    window->core().configRun().devices().append(first);
    window->core().configRun().devices().append(second);
    // Two address changes are counted, as if both devices had taken the prepared address.
    window->state().addressUpdateCount = 2;

    // One worker still runs, but two addresses were changed, so the rows that hold the address
    // show the conflict at this notification already.
    first->done = 1;
    QCoreApplication::postEvent(window.get(), new config::RunFinishedEvent);
    QCoreApplication::processEvents();
    EXPECT_EQ(table().GetCellText(1, 3), "IP地址冲突");
    EXPECT_EQ(table().GetCellText(2, 3), "IP地址冲突");
    EXPECT_NE(table().GetCellText(0, 3), "IP地址冲突");

    second->done = 1;
    QCoreApplication::postEvent(window.get(), new config::RunFinishedEvent);
    // The wait ends once the run's device list is empty. Only then must busy be 0 and the search
    // button enabled again.
    ASSERT_TRUE(RunUntil([&] { return window->core().configRun().devices().size() == 0; }, 5000));
    EXPECT_EQ(window->state().busy.load(), 0);
    EXPECT_EQ(table().GetCellText(1, 3), "IP地址冲突");
    EXPECT_EQ(table().GetCellText(2, 3), "IP地址冲突");
    EXPECT_NE(table().GetCellText(0, 3), "IP地址冲突");
    EXPECT_TRUE(window->control<QWidget>(ctl::SearchDevices)->isEnabled());
}

TEST_F(MainWindowTest, SettingsFileThatDidNotLoadOrCouldNotBeSavedIsToldOnce)
{
    startLab(NumberedLabFleet(1));
    // A config.dat that cannot be parsed must bring exactly one message. That message names the
    // copy kept as config.dat.bad.
    writeFile("config.dat", "not a settings file");
    openAndSettle();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].contains("config.dat.bad")) << prompts.messages[0].toStdString();
    EXPECT_TRUE(prompts.messages[0].startsWith("设置文件 config.dat 无法读取（")) << prompts.messages[0].toStdString();
    // The unreadable bytes are kept unchanged in config.dat.bad.
    EXPECT_EQ(readFile("config.dat.bad"), "not a settings file");

    // With config.dat made owner-read-only, the save at close fails. That failure must bring the
    // second message, whose text mentions read-only.
    std::filesystem::permissions(root / "config.dat", std::filesystem::perms::owner_read);
    window->close();
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_TRUE(prompts.messages[1].startsWith("准备的设置无法保存（")) << prompts.messages[1].toStdString();
    EXPECT_TRUE(prompts.messages[1].contains("read-only")) << prompts.messages[1].toStdString();
}

TEST_F(MainWindowTest, AboutMenuOpensOnlyOnTheFreeBackground)
{
    startLab(NumberedLabFleet(1));
    openAndSettle();
    QMenu* about = window->systemMenu();
    discovery::CReportCtrl* list = window->deviceList();

    // Right clicks as the window system delivers them: to the widget under the mouse, passed
    // on to the parents while unhandled.
    const auto rightClick = [&](QWidget* target, QPoint at) {
        // The menu is hidden before each click, so the result reflects only that click.
        about->hide();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
        return about->isVisible();
    };
    QPoint background(2, 2);
    // Confirms nothing lies under (2,2), so the window itself receives the click there.
    ASSERT_EQ(window->childAt(background), nullptr);
    auto* button = window->control<QWidget>(ctl::SearchDevices);
    auto* header = list->horizontalHeader();

    EXPECT_TRUE(rightClick(window.get(), background));
    EXPECT_TRUE(rightClick(window->control<QWidget>(ctl::GroupDeviceInfo), QPoint(2, 2))) << "a group frame is background";
    // Clicks on the header, its viewport and the buttons must not open the menu.
    EXPECT_FALSE(rightClick(header->viewport(), QPoint(list->columnWidth(0) / 2, header->height() / 2)));
    EXPECT_FALSE(rightClick(header, QPoint(list->columnWidth(0) / 2, header->height() / 2)));
    EXPECT_FALSE(rightClick(button, button->rect().center()));
    EXPECT_FALSE(rightClick(window->control<QWidget>(ctl::TickAllButton), window->control<QWidget>(ctl::TickAllButton)->rect().center()));
    about->hide();
}

TEST_F(MainWindowTest, AddressButtonsShowTheDialogAndRunTheChangeToItsEnd)
{
    startLab(NumberedLabFleet(3));
    openAndSettle();
    ASSERT_EQ(table().RowCount(), 3);

    click(ctl::SetIp); // "设定IP": the dialog, filled with the lab's adapters
    auto* dialog = window->findChild<batch::CSettingIPDlg*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // The lab offers two adapters, and the dialog's combo lists both.
    EXPECT_EQ(dialog->adapterCombo()->count(), 2);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());

    click(ctl::TickAllButton);
    // All three rows are ticked and the change runs. SetIp stays disabled until the window handles
    // the finished notification.
    click(ctl::ExecuteSetIp); // "执行修改"
    EXPECT_FALSE(window->control<QWidget>(ctl::SetIp)->isEnabled());
    // The controls come back only through the window's handling of the finished notification.
    ASSERT_TRUE(RunUntil([&] { return window->control<QWidget>(ctl::SetIp)->isEnabled(); }, 60000));
    EXPECT_EQ(window->state().busy.load(), 0);
    // Each row's new address is checked in the list and in the camera's own state from the
    // simulator.
    const char* expected[] = {"192.168.1.4", "192.168.1.5", "192.168.1.6"};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(table().GetCellText(row, 0), expected[row]);
        EXPECT_EQ(table().GetCellText(row, 3), res::LoadText(ids::AddressChangeSucceeded));
        camsim::CameraSnapshot snap;
        ASSERT_TRUE(sim->snapshot(static_cast<size_t>(row), snap));
        EXPECT_EQ(snap.state.ip, expected[row]);
    }
    // A fully successful change brings no prompt.
    EXPECT_TRUE(prompts.messages.empty());
}

// The upload row: "浏览" asks with the selected type's filter and fills the edit; "开始上传"
// sends what the edit holds, and the upload timer gives the controls back.
TEST_F(MainWindowTest, UploadRowBrowsesAndSendsTheEditsFile)
{
    startLab(NumberedLabFleet(1));
    openAndSettle();
    // The file name contains a space, so the upload must pass the path through unchanged.
    const std::filesystem::path xml = root / "camera settings.xml";
    {
        std::ofstream out(xml);
        out << "<CONFIG/>\n";
    }
    window->control<QComboBox>(ctl::UploadType)->setCurrentIndex(0); // "上传配置文件"
    // fileAnswer is what the fake prompts return as the chosen file when "浏览" asks.
    prompts.fileAnswer = QString::fromStdString(xml.string());
    click(ctl::BrowseUploadFile);
    ASSERT_EQ(prompts.openFilters.size(), 1u);
    // Exactly one open dialog was asked for, with the filter of the "上传配置文件" type.
    EXPECT_EQ(prompts.openFilters[0], "INI Files (*.xml);;All Files (*.*)");
    EXPECT_EQ(window->control<QLineEdit>(ctl::UploadFile)->text(), prompts.fileAnswer);

    click(ctl::TickAllButton);
    click(ctl::StartUpload);
    EXPECT_FALSE(window->control<QWidget>(ctl::StartUpload)->isEnabled());
    ASSERT_TRUE(RunUntil([&] { return window->control<QWidget>(ctl::StartUpload)->isEnabled(); }, 60000));
    EXPECT_EQ(table().GetCellText(0, 3), res::LoadText(ids::UploadConfigSucceeded));
    camsim::CameraSnapshot snap;
    ASSERT_TRUE(sim->snapshot(0, snap));
    ASSERT_TRUE(snap.configFile.has_value());
    // The camera must have received exactly the bytes written to the file.
    EXPECT_EQ(std::string(snap.configFile->bytes.begin(), snap.configFile->bytes.end()), "<CONFIG/>\n");
    EXPECT_TRUE(prompts.messages.empty());
}

// The configuration editor: created hidden with the window, its pages reloaded from a good
// "config.dat" together with the lock-defaults box, opened by "配置其他参数".
TEST_F(MainWindowTest, ConfigureOtherOpensTheEditorWhosePagesHoldTheLoadedFile)
{
    startLab(NumberedLabFleet(1));
    {
        // The settings file is saved in the temporary folder before the window opens, so the
        // window loads it on creation.
        settings::SettingsFile prepared(root);
        prepared.settings().language.language = 2;
        prepared.settings().language.apply = 1;
        prepared.settings().lockDefaults = 1;
        ASSERT_EQ(prepared.SaveSettings(), settings::kSettingsSaved);
    }
    openAndSettle();
    config::editor::COtherSetDlg* editor = window->configEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(window->control<QCheckBox>(ctl::LockDefaults)->isChecked());
    // Page 19 is the system-language page. Its combo must show language 2 and its apply box must
    // be checked, as saved.
    EXPECT_EQ(editor->page(19)->control<QComboBox>(config::editor::CSystemLanguageDlg::Language)->currentIndex(), 2);
    EXPECT_TRUE(editor->page(19)->applyBox()->isChecked());

    click(ctl::ConfigureOther);
    EXPECT_TRUE(editor->isVisible());
    // The page's tree item gets its tick only after the editor shows, so it is polled for up to 10
    // s.
    EXPECT_TRUE(RunUntil([&] { return config::editor::CMutiTreeCtrl::isTicked(editor->tree()->pageItem(19)); }, 10000));

    // Closing the window stores the lock-defaults box.
    window->control<QCheckBox>(ctl::LockDefaults)->setChecked(false);
    window->close();
    // Reading the file back after close shows that only the lock-defaults box changed. The
    // language stays 2.
    settings::SettingsFile reread(root);
    ASSERT_EQ(reread.LoadSettings(), settings::kSettingsLoaded);
    EXPECT_EQ(reread.settings().lockDefaults, 0);
    EXPECT_EQ(reread.settings().language.language, 2);
}

// The tool as it runs (RunMainWindow): the image test hides the main window while it runs;
// ending the test shows it again, and the tool goes on until the user closes its window.
TEST_F(MainWindowTest, TheToolOutlivesTheImageTestAndEndsOnlyWhenItsWindowCloses)
{
    startLab(NumberedLabFleet(1));
    openAndSettle();
    ASSERT_EQ(table().RowCount(), 1);
    // Index 1 picks a specific adapter for the image test.
    window->control<QComboBox>(ctl::AdapterChoice)->setCurrentIndex(1);
    bool testOpened = false, hiddenDuringTest = false, shownAfterTest = false, closedByTest = false;
    // The outer timer runs inside RunMainWindow's loop. The inner timer is queued before the
    // click, so it fires inside the image test's modal loop.
    QTimer::singleShot(0, window.get(), [&] {
        QTimer::singleShot(0, window.get(), [&] {
            auto* test = dynamic_cast<video::CImageTestDlg*>(QApplication::activeModalWidget());
            testOpened = test != nullptr;
            if (!test)
                return;
            hiddenDuringTest = !window->isVisible();
            // A double-click on the test dialog ends the test, which lets the click below return.
            QTest::mouseDClick(test, Qt::LeftButton); // ends the test
        });
        click(ctl::ImageTest); // returns once the test has ended
        shownAfterTest = window->isVisible();
        // The tool still runs: the next event comes through its loop, and the user closes it.
        QTimer::singleShot(0, window.get(), [&] {
            closedByTest = true;
            window->close();
        });
    });
    // Returns only when the main window has closed.
    app::RunMainWindow(*window);
    EXPECT_TRUE(testOpened);
    EXPECT_TRUE(hiddenDuringTest);
    EXPECT_TRUE(shownAfterTest);
    EXPECT_TRUE(closedByTest) << "the tool ended with the image test";
    // The streamed text is evaluated only when the expectation fails, that is when messages is not
    // empty, so front() is safe there.
    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front().toStdString();
}

// "标签打印" and "查看设备二维码" act on the first selected row, as the remote configuration
// commands do: not on the list's current row (which may be unselected), nor on the row that was
// right-clicked last.
TEST_F(MainWindowTest, LabelAndQrCodeTakeTheFirstSelectedRow)
{
    startLab(NumberedLabFleet(3));
    openAndSettle();
    ASSERT_EQ(table().RowCount(), 3);
    // Each row's cloud ID is filled in after the search. The test waits for all three before using
    // them.
    ASSERT_TRUE(RunUntil([&] {
        for (int row = 0; row < 3; ++row)
            if (table().RowDevice(row)->cloudId[0] == '\0')
                return false;
        return true;
    }));
    discovery::CReportCtrl* list = window->deviceList();
    QItemSelectionModel* selection = list->selectionModel();
    const auto address = [&](int row) { return QString::fromLatin1(table().RowDevice(row)->ipAddress); };
    const auto cloudId = [&](int row) { return QString::fromLatin1(table().RowDevice(row)->cloudId); };
    // Clicks "标签打印"; the address of the camera whose label dialog opened, empty when none did.
    const auto labelOpenedFor = [&] {
        QString shown;
        QTimer inDialog; // dies with this call, so it never fires into a later dialog
        inDialog.setSingleShot(true);
        QObject::connect(&inDialog, &QTimer::timeout, [&shown] {
            if (auto* dialog = qobject_cast<labels::CDlgReportPrintPreview*>(QApplication::activeModalWidget())) {
                shown = QString::fromStdString(dialog->job().content().device().ipAddress);
                dialog->reject();
            }
        });
        // The zero timer fires inside the modal loop of the dialog that the click opens. If no
        // preview dialog is the active modal widget at that moment, shown stays empty.
        inDialog.start(0);
        click(ctl::LabelPrint);
        return shown;
    };
    const auto select = [&](std::initializer_list<int> rows, int current) {
        selection->clearSelection();
        for (int row : rows)
            selection->select(table().index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Moves the current row without touching the selection, so the current row and the
        // selected rows can differ.
        selection->setCurrentIndex(table().index(current, 0), QItemSelectionModel::NoUpdate);
    };

    // A current row that is not selected is no selection.
    select({}, 0);
    ASSERT_TRUE(list->currentIndex().isValid());
    EXPECT_EQ(labelOpenedFor(), "");
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_EQ(prompts.messages.back(), "请先选择打印设备");

    // Rows 2 and 1 are selected with row 2 current. The first selected row is the lowest, row 1,
    // not the one selected first.
    select({2, 1}, 2);
    EXPECT_EQ(labelOpenedFor(), address(1));

    // The menu opened on row 2 of the selection: the code is the first selected row's.
    const QRect row2 = list->visualRect(table().index(2, 0));
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, row2.center(), list->viewport()->mapToGlobal(row2.center()));
    // The right click goes to row 2's position on the viewport, as a real click would.
    QApplication::sendEvent(list->viewport(), &menuEvent);
    ASSERT_TRUE(window->connectMenu()->isVisible());
    window->connectMenu()->hide();
    EXPECT_EQ(list->firstSelectedRow(), 1) << "the right click kept the selection";
    // Triggers the menu action whose data is MenuShowQrCode.
    for (QAction* action : window->connectMenu()->actions())
        if (action->data().toInt() == app::CVexmundDlg::MenuShowQrCode)
            action->trigger();
    ASSERT_TRUE(window->qrDialog()->isVisible());
    // The caption must carry row 1's cloud ID, not row 2's, which was right-clicked.
    EXPECT_EQ(window->qrDialog()->caption(), "云ID：" + cloudId(1));
    window->qrDialog()->close();
}
