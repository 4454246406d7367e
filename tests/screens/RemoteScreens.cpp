// remote_screens DIR: pictures of the remote configuration window from a scripted walk against
// the in-process simulator (default fleet, offscreen): "远程配置" on the first camera with its
// device page and its overlay page, and a window whose camera refuses the login.

#include "access/HeadlessWindowPort.h"
#include "app/CVexmundDlg.h"
#include "app/IniSettings.h"
#include "app/ToolCore.h"
#include "camsim/Fleet.h"
#include "camsim/Simulator.h"
#include "discovery/ui/CReportCtrl.h"
#include "platform/Clock.h"
#include "platform/ExecutableDirectory.h"
#include "platform/NetGuard.h"
#include "remote/ui/CRemoteCfgDlg.h"
#include "tests/screens/ScreenWalk.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace vx;

using screens::RunUntil;
using screens::Save;

namespace {

remote::CRemoteCfgDlg* OpenRemoteWindow(app::CVexmundDlg& window, int row)
{
    window.deviceList()->selectRow(row);
    for (QAction* action : window.connectMenu()->actions())
        if (action->data().toInt() == app::CVexmundDlg::MenuRemoteConfig)
            action->trigger();
    const auto windows = window.findChildren<remote::CRemoteCfgDlg*>();
    return windows.isEmpty() ? nullptr : windows.back();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: remote_screens DIR\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    platform::SetNetGuardLoopbackOnly(true);
    platform::SetTimeScale(0.1);
    QTemporaryDir home;
    platform::SetExecutableDirectoryForTesting(home.path().toStdString());

    camsim::FleetSpec fleet = camsim::DefaultFleet();
    fleet.cameras[1].faults.refuseLogin = true;
    const std::string refusingSerial = fleet.cameras[1].serial;
    camsim::Simulator sim(std::move(fleet));
    std::string error;
    if (!sim.start(error)) {
        std::fprintf(stderr, "remote_screens: simulator: %s\n", error.c_str());
        return 1;
    }
    qputenv("VEXMUND_LAB", QByteArray::fromStdString(sim.labAddress()));

    app::IniSettings settings;
    access::RecordingPrompts prompts;
    auto window = std::make_unique<app::CVexmundDlg>(settings, &prompts);
    QSignalSpy settled(window.get(), &app::CVexmundDlg::firstSearchSettled);
    window->show();
    bool ok = RunUntil([&] { return settled.count() > 0; }, 120000);

    remote::CRemoteCfgDlg* remoteWindow = ok ? OpenRemoteWindow(*window, 0) : nullptr;
    ok = remoteWindow && RunUntil([&] {
             auto* title = remoteWindow->findChild<QLineEdit*>(QStringLiteral("Title"));
             return title && !title->text().isEmpty();
         }, 60000);
    ok = ok && Save(remoteWindow, out, "remote-config-device.png");
    if (ok) {
        remoteWindow->findChild<QTabWidget*>()->setCurrentIndex(2);
        ok = Save(remoteWindow, out, "remote-config-overlay.png");
        remoteWindow->close();
    }

    int refusingRow = -1;
    for (int row = 0; row < window->core().table().RowCount(); ++row)
        if (const DevicePtr device = window->core().table().RowDevice(row);
            device && RecordText(*device, device->serialNumber) == refusingSerial)
            refusingRow = row;
    remote::CRemoteCfgDlg* refused = ok && refusingRow >= 0 ? OpenRemoteWindow(*window, refusingRow) : nullptr;
    ok = refused && RunUntil([&] {
             auto* status = refused->findChild<QLabel*>(QStringLiteral("Status"));
             return status && status->text().contains(QStringLiteral("拒绝"));
         }, 60000);
    ok = ok && Save(refused, out, "remote-config-refused.png");

    window.reset();
    sim.stop();
    if (!ok)
        std::fprintf(stderr, "remote_screens: the walk did not reach every picture\n");
    return ok ? 0 : 1;
}
