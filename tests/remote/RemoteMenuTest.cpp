// The device list's "打开设备浏览器" and "远程配置" in the real main window, offscreen, against
// an in-process simulator. The desktop's browser is replaced by a URL handler that records.
#include "app/TempDir.h"
#include "support/CoreLab.h"
#include "support/QtTestApp.h"

#include "access/HeadlessWindowPort.h"
#include "app/CVexmundDlg.h"
#include "core/IniSettings.h"
#include "core/ToolCore.h"
#include "discovery/ui/CReportCtrl.h"
#include "platform/Clock.h"
#include "platform/NetGuard.h"
#include "remote/ui/CRemoteCfgDlg.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <httplib.h>

using namespace vx;
using vx::test::RunUntil;

namespace {

// Registered as the handler for http URLs, so each URL the tool opens is recorded and no browser
// starts. The slot is found by the name "open".
class UrlRecorder final : public QObject {
    Q_OBJECT
public:
    QStringList urls;
public slots:
    void open(const QUrl& url) { urls << url.toString(); }
};

class RemoteMenuTest : public TempDirTest {
protected:
    // The steps run in this order: temp directory, application, loopback guard, a two-camera
    // simulator, both lab variables and the URL handler, and only then the window. The test then
    // waits up to 60000 ms for the first search to settle with both cameras listed.
    void SetUp() override
    {
        TempDirTest::SetUp();
        TestApp();
        platform::SetNetGuardLoopbackOnly(true);
        platform::SetTimeScale(0.2);
        sim = std::make_unique<camsim::Simulator>(camsim::NumberedLabFleet(2));
        std::string error;
        ASSERT_TRUE(sim->start(error)) << error;
        setenv("VEXMUND_LAB", sim->labAddress().c_str(), 1);
        setenv("VEXMUND_LAB_WEB", sim->webAddress().c_str(), 1);
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
        window = std::make_unique<app::CVexmundDlg>(settings, dir, &prompts);
        // The spy is attached before show() so that a signal sent while showing is counted.
        QSignalSpy settled(window.get(), &app::CVexmundDlg::firstSearchSettled);
        window->show();
        ASSERT_TRUE(RunUntil([&] { return settled.count() > 0; }, 60000));
        ASSERT_EQ(window->core().table().RowCount(), 2);
    }
    void TearDown() override
    {
        // The window goes first, so no remote window outlives the handler or the simulator.
        window.reset();
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        unsetenv("VEXMUND_LAB_WEB");
        sim->stop();
        platform::SetTimeScale(1.0);
        TempDirTest::TearDown();
    }

    // Finds the connect-menu action whose data equals the command and triggers it. A disabled item
    // or a missing one fails the test.
    void trigger(int command)
    {
        for (QAction* action : window->connectMenu()->actions())
            if (action->data().toInt() == command) {
                ASSERT_TRUE(action->isEnabled());
                action->trigger();
                return;
            }
        FAIL() << "no menu item " << command;
    }
    // Remote configuration windows are children of the main window, so this lists every one still
    // open.
    QList<remote::CRemoteCfgDlg*> remoteWindows() { return window->findChildren<remote::CRemoteCfgDlg*>(); }

    core::IniSettings settings;
    access::RecordingPrompts prompts;
    UrlRecorder browser;
    std::unique_ptr<camsim::Simulator> sim;
    std::unique_ptr<app::CVexmundDlg> window;
};

} // namespace

TEST_F(RemoteMenuTest, TheBrowserOpensTheSelectedCamerasPage)
{
    trigger(app::CVexmundDlg::MenuOpenBrowser);
    // With no row selected, the command opens nothing.
    EXPECT_TRUE(browser.urls.isEmpty()) << "no row selected";

    window->deviceList()->selectRow(1);
    trigger(app::CVexmundDlg::MenuOpenBrowser);
    // Row 1 is the second camera, 192.168.1.12. Its page lives on the simulator's web server, and
    // fetching it must show that camera's serial number and title.
    const QString expected = QStringLiteral("http://%1/camera/192.168.1.12").arg(QString::fromStdString(sim->webAddress()));
    ASSERT_EQ(browser.urls, QStringList{expected});
    const QUrl url(expected);
    httplib::Client client(url.host().toStdString(), url.port());
    const auto page = client.Get(url.path().toStdString());
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("SN0002"), std::string::npos);
    EXPECT_NE(page->body.find("Cam2"), std::string::npos);

    // Outside the lab the page is "http://" and the address, which the loopback guard refuses:
    // nothing opens.
    unsetenv("VEXMUND_LAB_WEB");
    trigger(app::CVexmundDlg::MenuOpenBrowser);
    EXPECT_EQ(browser.urls.size(), 1);
}

TEST_F(RemoteMenuTest, RemoteConfigurationWindowsOpenSideBySideAndReleaseTheirSessions)
{
    window->deviceList()->selectRow(0);
    // Counts the sessions the tool already holds on camera 0, so each remote window can be checked
    // as adding exactly one more.
    const int toolSessions = sim->sessionCount(0);
    trigger(app::CVexmundDlg::MenuRemoteConfig);
    trigger(app::CVexmundDlg::MenuRemoteConfig);
    ASSERT_EQ(remoteWindows().size(), 2);
    for (remote::CRemoteCfgDlg* remoteWindow : remoteWindows()) {
        EXPECT_EQ(remoteWindow->windowTitle(), QStringLiteral("远程配置"));
        EXPECT_GT(remoteWindow->libraryHandle(), 0);
        EXPECT_FALSE(remoteWindow->isModal());
        auto* title = remoteWindow->findChild<QLineEdit*>(QStringLiteral("Title"));
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(RunUntil([&] { return title->text() == QStringLiteral("Cam1"); }));
    }
    EXPECT_TRUE(RunUntil([&] { return sim->sessionCount(0) == toolSessions + 2; }));

    QPointer<remote::CRemoteCfgDlg> first = remoteWindows().front();
    QPointer<QWidget> pages = first->findChild<QWidget*>(QStringLiteral("RemoteConfigPanel"));
    first->close();
    // Closing releases the library handle at once and deletes the pages with it. The window itself
    // is deleted later from the event loop, so the test waits for its QPointer to turn null.
    EXPECT_EQ(first->libraryHandle(), 0) << "released on closing";
    EXPECT_TRUE(pages.isNull()) << "the pages go with the handle";
    EXPECT_TRUE(RunUntil([&] { return first.isNull(); })) << "the window deletes itself";
    EXPECT_EQ(remoteWindows().size(), 1);
    EXPECT_TRUE(RunUntil([&] { return sim->sessionCount(0) == toolSessions + 1; }));

    // Esc closes the other one the same way.
    QPointer<remote::CRemoteCfgDlg> second = remoteWindows().front();
    // Esc must close the second window with the same release of its handle and session.
    QTest::keyClick(second, Qt::Key_Escape);
    EXPECT_TRUE(RunUntil([&] { return second.isNull(); }));
    EXPECT_TRUE(RunUntil([&] { return sim->sessionCount(0) == toolSessions; }));
}

TEST_F(RemoteMenuTest, RecordersAreRefusedByBothCommands)
{
    const DevicePtr device = window->core().table().RowDevice(0);
    // Changing the stored device type to "NVR-16" makes row 0 a recorder. Both commands then give
    // the refusal message once each and open neither a URL nor a window.
    SetRecordText(*device, device->deviceType, "NVR-16");
    window->deviceList()->selectRow(0);
    trigger(app::CVexmundDlg::MenuOpenBrowser);
    trigger(app::CVexmundDlg::MenuRemoteConfig);
    ASSERT_EQ(prompts.messages.size(), 2u);
    for (const QString& message : prompts.messages)
        EXPECT_EQ(message, QStringLiteral("设备为NVR，不支持该功能！"));
    EXPECT_TRUE(browser.urls.isEmpty());
    EXPECT_TRUE(remoteWindows().isEmpty());
}

#include "RemoteMenuTest.moc"
