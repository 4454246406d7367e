// main_window_screens DIR: pictures of the main window's states for the screenshot set, from
// a scripted walk against the in-process simulator (default fleet, offscreen): the list after
// the first search, the address dialog, the list after "设定IP" + "执行修改", and the list
// after every camera was ticked and rebooted with one camera off the network.

#include "access/HeadlessWindowPort.h"
#include "app/CVexmundDlg.h"
#include "core/IniSettings.h"
#include "core/ToolCore.h"
#include "batch/ui/CSettingIPDlg.h"
#include "camsim/Fleet.h"
#include "camsim/Simulator.h"
#include "platform/Clock.h"
#include "platform/NetGuard.h"
#include "resources/MainDialogIds.h"
#include "tests/screens/ScreenWalk.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "sdk/netsdk/NetSdk.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

using namespace vx;

using screens::RunUntil;
using screens::Save;

namespace {

void Click(app::CVexmundDlg& window, int id) { QTest::mouseClick(window.control<QAbstractButton>(id), Qt::LeftButton); }

bool ControlsBack(app::CVexmundDlg& window)
{
    return RunUntil([&] { return window.control<QWidget>(ctl::SearchDevices)->isEnabled(); }, 120000);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: main_window_screens DIR\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    platform::SetNetGuardLoopbackOnly(true);
    platform::SetTimeScale(0.1);
    QTemporaryDir home;

    camsim::Simulator sim(camsim::DefaultFleet());
    std::string error;
    if (!sim.start(error)) {
        std::fprintf(stderr, "main_window_screens: simulator: %s\n", error.c_str());
        return 1;
    }
    qputenv("VEXMUND_LAB", QByteArray::fromStdString(sim.labAddress()));

    core::IniSettings settings;
    access::RecordingPrompts prompts;
    auto window = std::make_unique<app::CVexmundDlg>(settings, home.path().toStdString(), &prompts);
    QSignalSpy settled(window.get(), &app::CVexmundDlg::firstSearchSettled);
    window->show();
    bool ok = RunUntil([&] { return settled.count() > 0; }, 120000) && Save(window.get(), out, "main-window.png");

    Click(*window, ctl::SetIp);
    if (auto* dialog = window->findChild<batch::CSettingIPDlg*>(); ok && dialog) {
        ok = Save(dialog, out, "address-dialog.png");
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    }

    Click(*window, ctl::TickAllButton);
    Click(*window, ctl::ExecuteSetIp);
    ok = ok && ControlsBack(*window) && Save(window.get(), out, "list-after-set-ip.png");

    // The address change logged every camera out; the time synchronisation logs them in again.
    // Then one camera leaves the network for good: its session is gone when the reboot asks
    // for it, so its row reads "重启设备失败".
    // The time synchronisation holds the controls until its end, like every command.
    Click(*window, ctl::SyncTime);
    const QString synchronised = res::LoadText(ids::TimeSyncSucceeded);
    RunUntil([&] { return window->core().table().GetCellText(0, 3) == synchronised; }, 60000);
    ok = ok && ControlsBack(*window);
    const DevicePtr leaving = window->core().table().RowDevice(1);
    sim.setRebootMs(1, 600000000);
    sim.reboot(1);
    const int handle = leaving ? leaving->sessionHandle.load() : 0;
    RunUntil([&] { return IP_NET_DVR_SystemControl(handle, 1012, 0, "RESPONSE_PARAM") != 0; }, 10000);
    Click(*window, ctl::RebootDevices);
    ok = ok && ControlsBack(*window) && Save(window.get(), out, "list-after-reboot.png");

    window->close();
    window.reset();
    sim.stop();
    return ok ? 0 : 1;
}
