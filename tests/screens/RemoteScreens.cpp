// remote_screens DIR: pictures of the remote configuration window from a scripted walk against
// the in-process simulator (default fleet, offscreen): "远程配置" on the first camera with its
// device page and its overlay page, and a window whose camera refuses the login.

#include "app/CVexmundDlg.h"
#include "core/ToolCore.h"
#include "camsim/Fleet.h"
#include "discovery/ui/CReportCtrl.h"
#include "remote/ui/CRemoteCfgDlg.h"
#include "tests/screens/LabWindow.h"
#include "tests/screens/ScreenWalk.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

#include <cstdio>
#include <memory>

using namespace vx;

using screens::RunUntil;
using screens::Save;

namespace {

// Selects the row and triggers each connect-menu action whose data is MenuRemoteConfig. It returns
// the last remote configuration window found among the main window's children, or null when there
// is none.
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
    camsim::FleetSpec fleet = camsim::DefaultFleet();
    // The second camera is set to refuse logins; this camera gives the refused picture later.
    fleet.cameras[1].faults.refuseLogin = true;
    // The serial is copied before the fleet is moved into the lab window, because after the move
    // the fleet can no longer be read here.
    const std::string refusingSerial = fleet.cameras[1].serial;
    auto lab = std::make_unique<screens::LabWindow>("remote_screens", std::move(fleet), 0.1);
    app::CVexmundDlg* window = lab->ready() ? &lab->window() : nullptr;
    bool ok = window != nullptr;

    remote::CRemoteCfgDlg* remoteWindow = ok ? OpenRemoteWindow(*window, 0) : nullptr;
    // The device page counts as loaded once its Title line edit shows text; the wait gives up
    // after 60000 ms.
    ok = remoteWindow && RunUntil([&] {
             auto* title = remoteWindow->findChild<QLineEdit*>(QStringLiteral("Title"));
             return title && !title->text().isEmpty();
         }, 60000);
    ok = ok && Save(remoteWindow, out, "remote-config-device.png");
    if (ok) {
        // Tab index 2 is saved as the overlay picture, and this window is closed before the second
        // one is opened.
        remoteWindow->findChild<QTabWidget*>()->setCurrentIndex(2);
        ok = Save(remoteWindow, out, "remote-config-overlay.png");
        remoteWindow->close();
    }

    // Rows are matched by serial number, and a later match replaces an earlier one. With no match
    // refusingRow stays -1 and no window is opened.
    int refusingRow = -1;
    for (int row = 0; ok && row < window->core().table().RowCount(); ++row)
        if (const DevicePtr device = window->core().table().RowDevice(row);
            device && RecordText(*device, device->serialNumber) == refusingSerial)
            refusingRow = row;
    remote::CRemoteCfgDlg* refused = ok && refusingRow >= 0 ? OpenRemoteWindow(*window, refusingRow) : nullptr;
    // The refused window is ready once its Status label contains 拒绝.
    ok = refused && RunUntil([&] {
             auto* status = refused->findChild<QLabel*>(QStringLiteral("Status"));
             return status && status->text().contains(QStringLiteral("拒绝"));
         }, 60000);
    ok = ok && Save(refused, out, "remote-config-refused.png");

    // Destroying the lab closes the main window and stops the simulator before the exit code is
    // returned.
    lab.reset();
    if (!ok)
        std::fprintf(stderr, "remote_screens: the walk did not reach every picture\n");
    return ok ? 0 : 1;
}
