// The remote-configuration library against an in-process simulator: its pages, offscreen,
// inside a parent window, as the tool's remote configuration window uses them.
#include "support/CoreLab.h"
#include "support/QtTestApp.h"

#include "camsim/Simulator.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/NetGuard.h"
#include "sdk/remotecfg/RemoteCfg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace vx;
using vx::test::RunUntil;

namespace {

// Runs the library against one simulated camera. Each handle the library gives out is kept in
// `handles` and released in TearDown, and the library's panels are looked up as children of
// `parentWindow`.
class RemoteLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application must exist before any widget, including `parentWindow` below.
        TestApp();
        // Limits network use to loopback, where the simulator listens.
        platform::SetNetGuardLoopbackOnly(true);
        platform::SetTimeScale(0.05);
        camsim::FleetSpec fleet = camsim::NumberedLabFleet(1);
        // The simulator keeps the title in the ANSI code page. The panel shows "大门入口" only if it
        // converts that text back.
        fleet.cameras[0].title = platform::Utf8ToAnsi("大门入口");
        sim = std::make_unique<camsim::Simulator>(std::move(fleet));
        std::string error;
        ASSERT_TRUE(sim->start(error)) << error;
        // Points VEXMUND_LAB at this simulator for the library's connections.
        setenv("VEXMUND_LAB", sim->labAddress().c_str(), 1);
        parentWindow = std::make_unique<QWidget>();
        parentWindow->resize(900, 600);
        parentWindow->show();
    }
    // Handles are released before the parent window is destroyed, and both go before the simulator
    // stops. TimeScale is reset to 1.0 so later tests run unscaled.
    void TearDown() override
    {
        for (int handle : handles)
            CFG_UC_UnInit(handle);
        parentWindow.reset();
        sim->stop();
        platform::SetTimeScale(1.0);
    }

    // The defaults are the simulated camera's password and address. Only results above zero are
    // kept for release, since the error codes are not handles.
    int init(const char* password = "739105", const char* ip = "192.168.1.11")
    {
        const int handle = CFG_UC_Init(ip, 8000, "admin", password, "zh-cn", parentWindow.get());
        if (handle > 0)
            handles.push_back(handle);
        return handle;
    }
    // The rectangle is in global coordinates and starts at the parent's origin. An 800x500 request
    // therefore shows as geometry (0,0,800,500) inside the parent.
    void showOver(int handle)
    {
        const QPoint origin = parentWindow->mapToGlobal(QPoint(0, 0));
        ASSERT_EQ(CFG_UC_ShowModelessDlg(handle, {origin.x(), origin.y(), origin.x() + 800, origin.y() + 500}), 0);
    }
    // The panel is found by object name among the parent's children. This gives null when no
    // handle has created one, which the bad-argument test relies on.
    QWidget* panel() { return parentWindow->findChild<QWidget*>(QStringLiteral("RemoteConfigPanel")); }
    QString field(const char* name) { return panel()->findChild<QLineEdit*>(QString::fromLatin1(name))->text(); }
    QString status() { return panel()->findChild<QLabel*>(QStringLiteral("Status"))->text(); }
    // Takes the state of simulated camera 0, as the simulator currently holds it.
    camsim::CameraSnapshot camera()
    {
        camsim::CameraSnapshot snapshot;
        sim->snapshot(0, snapshot);
        return snapshot;
    }

    std::unique_ptr<camsim::Simulator> sim;
    std::unique_ptr<QWidget> parentWindow; // after the application exists
    std::vector<int> handles;
};

} // namespace

TEST_F(RemoteLibraryTest, PagesShowTheCamerasStateAndAChangedTitleReachesIt)
{
    const int handle = init();
    ASSERT_GT(handle, 0);
    EXPECT_FALSE(panel()->isVisible()) << "hidden until shown";
    showOver(handle);
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(panel()->geometry(), QRect(0, 0, 800, 500));
    // The fields fill in after the panel logs in and reads its pages, so the test polls rather
    // than checking at once.
    ASSERT_TRUE(RunUntil([&] { return field("Title") == QStringLiteral("大门入口"); })) << field("Title").toStdString();
    EXPECT_EQ(field("SerialNumber"), "SN0001");
    EXPECT_EQ(field("IPAddress"), "192.168.1.11");
    EXPECT_EQ(field("FileSystemVersion"), "V1.0.1");
    EXPECT_EQ(panel()->findChild<QComboBox*>(QStringLiteral("Language"))->currentData(), QStringLiteral("zh_cn"));

    // The overlay page, a new title (GBK and markup characters), "保存".
    auto* tabs = panel()->findChild<QTabWidget*>();
    // Tab index 2 is the overlay page, whose Title field is edited here.
    tabs->setCurrentIndex(2);
    panel()->findChild<QLineEdit*>(QStringLiteral("Title"))->setText(QStringLiteral("后门 <1>"));
    auto* save = panel()->findChild<QPushButton*>(QStringLiteral("Save"));
    ASSERT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    // The camera must hold the new title converted to the ANSI code page. This shows the panel
    // converted the text and did not escape or drop the "<" and ">".
    ASSERT_TRUE(RunUntil([&] { return camera().state.title == platform::Utf8ToAnsi("后门 <1>"); }));
    ASSERT_TRUE(RunUntil([&] { return status() == QStringLiteral("保存成功"); })) << status().toStdString();

    // Four zeros hide the pages; the handle stays until it is released.
    ASSERT_EQ(CFG_UC_ShowModelessDlg(handle, {0, 0, 0, 0}), 0);
    EXPECT_FALSE(panel()->isVisible());
    QPointer<QWidget> pages = panel();
    // Releasing the handle deletes the panel, which the QPointer sees as null. After that, both
    // library calls answer CFG_UC_ERR_BAD_HANDLE for the old handle.
    ASSERT_EQ(CFG_UC_UnInit(handle), 0);
    // Emptied so TearDown does not release the handle a second time.
    handles.clear();
    EXPECT_TRUE(pages.isNull());
    EXPECT_EQ(CFG_UC_ShowModelessDlg(handle, {1, 1, 2, 2}), CFG_UC_ERR_BAD_HANDLE);
    EXPECT_EQ(CFG_UC_UnInit(handle), CFG_UC_ERR_BAD_HANDLE);
    EXPECT_TRUE(RunUntil([&] { return sim->sessionCount(0) == 0; })) << "the session ends with the handle";
}

TEST_F(RemoteLibraryTest, RefusedOrMissingLoginsAreShownAndNothingCanBeSaved)
{
    struct Case {
        const char* what;
        const char* password;
        const char* ip;
        const char* faults;
        const char* shown;
    };
    // Each case maps to one status text. Both the unreachable address and the silent camera show
    // "无法连接设备".
    const Case cases[] = {
        {"wrong password", "wrong", "192.168.1.11", "none", "用户名或密码错误"},
        {"camera denies logins", "739105", "192.168.1.11", "refuse-login", "设备拒绝登录"},
        {"no camera there", "739105", "192.168.1.99", "none", "无法连接设备"},
        {"login never answered", "739105", "192.168.1.11", "silent-login", "无法连接设备"},
    };
    for (const Case& c : cases) {
        camsim::Faults faults;
        ASSERT_TRUE(camsim::ParseFaults(c.faults, faults));
        sim->setFaults(0, faults);
        const int handle = init(c.password, c.ip);
        // CFG_UC_Init still returns a handle for a login that will fail. The failure shows only
        // later, in the panel's status.
        ASSERT_GT(handle, 0) << c.what;
        showOver(handle);
        EXPECT_TRUE(RunUntil([&] { return status() == QString::fromUtf8(c.shown); })) << c.what << ": "
                                                                                        << status().toStdString();
        // A panel with no session keeps "Save" disabled.
        EXPECT_FALSE(panel()->findChild<QPushButton*>(QStringLiteral("Save"))->isEnabled()) << c.what;
        EXPECT_EQ(CFG_UC_UnInit(handle), 0) << c.what;
        handles.clear();
    }
}

TEST_F(RemoteLibraryTest, ADroppedSessionComesBackAndARefusedSaveTellsWhy)
{
    const int handle = init();
    ASSERT_GT(handle, 0);
    showOver(handle);
    ASSERT_TRUE(RunUntil([&] { return field("Title") == QStringLiteral("大门入口"); }));
    // After the simulator drops the connection, a second accepted login and the "已连接" status show
    // that the panel logged in again by itself.
    sim->dropConnections(0);
    ASSERT_TRUE(RunUntil([&] { return camera().loginsAccepted >= 2 && status() == QStringLiteral("已连接"); }))
        << status().toStdString();

    camsim::Faults faults;
    // From here the simulator refuses requests with code 525. The overlay save must then end with
    // a status that starts with "保存失败", and the camera keeps its old title.
    faults.refuseCodes = {525};
    sim->setFaults(0, faults);
    panel()->findChild<QTabWidget*>()->setCurrentIndex(2);
    panel()->findChild<QLineEdit*>(QStringLiteral("Title"))->setText(QStringLiteral("X"));
    QTest::mouseClick(panel()->findChild<QPushButton*>(QStringLiteral("Save")), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return status().startsWith(QStringLiteral("保存失败")); })) << status().toStdString();
    EXPECT_EQ(camera().state.title, platform::Utf8ToAnsi("大门入口"));
}

TEST_F(RemoteLibraryTest, BadArgumentsAreRefusedWithoutAHandle)
{
    // 64 characters is over the user-name limit the library checks.
    const std::string longUser(64, 'u');
    struct Case {
        const char* what;
        const char* ip;
        int32_t port;
        const char* user;
        const char* language;
        bool parent;
    };
    // "192.168.001.0011" has 16 characters. "192.168.1" has only three parts. Ports must be
    // 1–65535. Every case must give CFG_UC_ERR_BAD_ARGUMENT and create no panel.
    const Case cases[] = {
        {"no address", nullptr, 8000, "admin", "zh-cn", true},
        {"not an address", "192.168.1", 8000, "admin", "zh-cn", true},
        {"address too long", "192.168.001.0011", 8000, "admin", "zh-cn", true},
        {"port 0", "192.168.1.11", 0, "admin", "zh-cn", true},
        {"port above 65535", "192.168.1.11", 65536, "admin", "zh-cn", true},
        {"user name too long", "192.168.1.11", 8000, longUser.c_str(), "zh-cn", true},
        {"unknown language", "192.168.1.11", 8000, "admin", "fr-fr", true},
        {"no language", "192.168.1.11", 8000, "admin", nullptr, true},
        {"no parent", "192.168.1.11", 8000, "admin", "zh-cn", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFG_UC_Init(c.ip, c.port, c.user, "739105", c.language, c.parent ? parentWindow.get() : nullptr),
                  CFG_UC_ERR_BAD_ARGUMENT)
            << c.what;
    EXPECT_EQ(panel(), nullptr);

    const int handle = init();
    ASSERT_GT(handle, 0);
    // The right edge, 50, lies left of the left edge, 100, so the rectangle is refused.
    EXPECT_EQ(CFG_UC_ShowModelessDlg(handle, {100, 100, 50, 200}), CFG_UC_ERR_BAD_ARGUMENT) << "right before left";
    // The language is matched without regard to case, so "EN-US" is accepted. The handle is
    // recorded for release in TearDown.
    const int english = CFG_UC_Init("192.168.1.11", 8000, "admin", "739105", "EN-US", parentWindow.get());
    EXPECT_GT(english, 0) << "the language in any case";
    if (english > 0)
        handles.push_back(english);
}
