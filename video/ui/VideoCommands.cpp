/*
 * Opens the modal video windows from the main window, each with exec() on the stack. For the image
 * test, the main window is hidden and an image-test flag is set while the test runs; both are
 * restored after the test.
 */
#include "video/ui/VideoCommands.h"

#include "access/DeviceAccess.h"
#include "discovery/TickedDevices.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "video/GridDevices.h"
#include "video/ImageTestStart.h"
#include "video/ui/CImageTestDlg.h"
#include "video/ui/CMULPLay.h"
#include "video/ui/WatchVideo.h"

namespace vx::video {

void OpenSingleView(QWidget& window, vx::access::DeviceAccess& access, const DevicePtr& device, bool mainStream)
{
    if (!device)
        return;
    WatchVideo view(access, device, mainStream, &window);
    view.exec();
}

void PlayTickedDevices(QWidget& window, vx::access::DeviceAccess& access, vx::discovery::DeviceTable& table,
                       bool mainStream)
{
    if (vx::discovery::TickedRowCount(table) == 0) {
        access.port().prompts().showMessage(vx::res::LoadText(vx::ids::SelectDeviceFirst),
                                            vx::res::LoadText(vx::ids::AppTitle));
        // FinishCommand is called only on this path, where nothing is ticked.
        access.FinishCommand();
        return;
    }
    const std::vector<DevicePtr> devices = CollectGridDevices(table, access.working(), access.rows());
    // Ticked rows can still give no devices to collect, and in that case no grid opens and no
    // message is shown.
    if (devices.empty())
        return;
    CMULPLay grid(devices, mainStream, &window);
    grid.exec();
}

void StartImageTest(QWidget& window, vx::access::DeviceAccess& access, vx::discovery::DiscoveryCore& discovery,
                    ImageTestDevices& devices, vx::settings::AddressAssignSettings& assign)
{
    ImageTestSetup setup;
    if (!PrepareImageTest(access, discovery, assign, setup))
        return;
    window.repaint();
    access.state().imageTestMode.store(1);
    window.hide();
    {
        CImageTestDlg test(devices, std::move(setup), &window);
        test.exec();
        // The settings are read after exec() returns but inside this scope, because the runner
        // belongs to the dialog and is destroyed with it.
        assign = test.runner().assignSettings();
    }
    // The flag is cleared only after the dialog's destructor has stopped the runner.
    access.state().imageTestMode.store(0);
    window.show();
}

} // namespace vx::video
