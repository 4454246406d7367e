// video_screens: plays the in-process simulator's cameras in the single view and in a 3 × 3 grid
// (green, red and no frames, and a camera without a session), and runs the image test on one of
// them, and writes the pictures as PNG files into the directory given on the command line:
// single-view.png, grid-3x3.png, image-test.png (with its version bar) and grid-onvif-sdk.png
// (four SDK and four ONVIF cameras in turn, the last cell an ONVIF camera whose stream is
// refused: black). Runs offscreen, loopback only.

#include "access/HeadlessWindowPort.h"
#include "access/WindowState.h"
#include "core/ToolCore.h"
#include "camsim/Fleet.h"
#include "camsim/LabFleets.h"
#include "camsim/Simulator.h"
#include "discovery/DeviceTable.h"
#include "platform/Clock.h"
#include "platform/NetGuard.h"
#include "video/ui/CImageTestDlg.h"
#include "video/ui/CImageTestShowVersionDlg.h"
#include "video/ui/CMULPLay.h"
#include "video/ui/CStaWnd.h"
#include "video/ui/VideoSurface.h"
#include "video/ui/WatchVideo.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Pumps Qt events for at most 20 ms per round, so widgets paint and timers fire between checks.
// The condition is tested before the deadline, so it returns true if the condition holds even
// after the deadline has passed, and false only once wallMs has elapsed with the condition still
// false.
bool RunUntil(const std::function<bool()>& condition, int wallMs)
{
    QDeadlineTimer deadline(wallMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

bool Save(QWidget& window, const QString& path)
{
    // grab renders the widget into a pixmap, which is saved as PNG; the path is printed in the
    // local 8-bit encoding.
    if (window.grab().save(path, "PNG")) {
        std::printf("video_screens: wrote %s\n", QFile::encodeName(path).constData());
        return true;
    }
    std::fprintf(stderr, "video_screens: cannot write %s\n", QFile::encodeName(path).constData());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: video_screens DIR\n");
        return 2;
    }
    // Must precede the QApplication constructor; the 0 keeps a platform the caller has already
    // set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "video_screens: cannot create %s\n", argv[1]);
        return 1;
    }
    vx::platform::SetNetGuardLoopbackOnly(true);
    vx::platform::SetTimeScale(0.2);
    // Eight numbered cameras, then five ONVIF-only cameras numbered 101 to 105 with serials ON0001
    // to ON0005; only the fifth gets the rtsp-refuse fault, which gives the black last cell.
    vx::camsim::FleetSpec fleet = vx::camsim::NumberedLabFleet(8);
    for (int n = 1; n <= 5; ++n) {
        vx::camsim::CameraSpec onvif = vx::camsim::NumberedLabCamera(100 + n);
        onvif.serial = "ON000" + std::to_string(n);
        onvif.speaksSdk = false;
        onvif.speaksOnvif = true;
        if (n == 5)
            vx::camsim::ParseFaults("rtsp-refuse", onvif.faults);
        fleet.cameras.push_back(onvif);
    }
    vx::camsim::Simulator sim(std::move(fleet));
    std::string error;
    if (!sim.start(error)) {
        std::fprintf(stderr, "video_screens: simulator: %s\n", error.c_str());
        return 1;
    }
    // Set before ToolCore is constructed, with overwrite on, so the addresses point at this
    // simulator.
    setenv("VEXMUND_LAB", sim.labAddress().c_str(), 1);
    setenv("VEXMUND_ONVIF_LAB", sim.onvifAddress().c_str(), 1);
    // A fresh temporary settings folder, removed when it goes out of scope.
    QTemporaryDir settingsDir;
    vx::access::WindowState state;
    vx::access::HeadlessWindowPort port;
    // Stays 1 unless every step below succeeds.
    int result = 1;
    {
        vx::core::ToolCore core(port, state, settingsDir.path().toStdString());
        // The handlers capture core by reference, so they are valid only inside this block.
        port.rowUpdateHandler = [&core](const vx::access::RowUpdate& update) { core.discovery().ApplyRowUpdate(update); };
        port.notificationHandler = [&core](const vx::access::WindowNotification& n) { core.handleNotification(n); };
        core.discovery().setSearchTimeSeconds(5);
        // Waits up to 60 seconds for the first search's commands to finish.
        if (core.start() == 0 && core.startFirstSearch() &&
            RunUntil([&] { return port.commandsFinished > 0; }, 60000)) {
            vx::discovery::DeviceTable& table = core.table();
            // Keeps only rows whose session handle is positive, i.e. cameras with a session.
            std::vector<DevicePtr> devices;
            for (int row = 0; row < table.RowCount(); ++row)
                if (DevicePtr d = table.RowDevice(row); d && d->sessionHandle.load() > 0)
                    devices.push_back(d);
            // The grid below needs six cameras with sessions.
            bool ok = devices.size() >= 6;
            if (ok) {
                vx::video::WatchVideo view(core.access(), devices[0], true);
                view.resize(960, 540);
                view.show();
                // Grabs only after ten pictures have been painted, so the image is not blank.
                ok = RunUntil([&] { return view.surface()->paintedPictures() >= 10; }, 30000) &&
                     Save(view, dir.filePath(QStringLiteral("single-view.png")));
                view.done(0);
            }
            if (ok) {
                // Two successes, two failures, two without a result, and one camera that is
                // not logged in (black, with its red frame).
                std::vector<DevicePtr> shown(devices.begin(), devices.begin() + 6);
                // Results are stored before the grid is built, and the grid shows them on its
                // first paint.
                shown[0]->result.store(CommandResult::Success);
                shown[1]->result.store(CommandResult::Success);
                shown[2]->result.store(CommandResult::Failure);
                shown[3]->result.store(CommandResult::Failure);
                SearchRecord absent{};
                std::snprintf(absent.ipAddress, sizeof absent.ipAddress, "192.168.1.250");
                // This record has only an address and no session, so it never paints a picture.
                DevicePtr offline = table.CreateRecord(absent);
                offline->result.store(CommandResult::Failure);
                shown.push_back(offline);
                vx::video::CMULPLay grid(shown, false);
                grid.show();
                ok = RunUntil(
                         [&] {
                             // Checks only the first six cells; the seventh, offline cell never
                             // paints.
                             for (int k = 0; k < 6; ++k)
                                 if (grid.cells()[static_cast<size_t>(k)]->paintedPictures() < 5)
                                     return false;
                             return true;
                         },
                         30000) &&
                     Save(grid, dir.filePath(QStringLiteral("grid-3x3.png")));
                grid.done(0);
            }
            if (ok) {
                vx::video::ImageTestSetup setup;
                setup.searchAddress = setup.firstAdapterAddress = "192.168.1.3";
                setup.adapterAddresses = {"192.168.1.3", "10.0.0.3"};
                setup.playList = {devices[1]};
                // Raised only while the dialog is open and cleared after it closes.
                state.imageTestMode.store(1);
                vx::video::CImageTestDlg test(core.imageTest(), std::move(setup));
                test.show();
                ok = RunUntil(
                         [&] {
                             // Also waits for the version bar text, which is part of
                             // image-test.png.
                             return test.surface()->paintedPictures() >= 10 && !test.versionBar()->text().isEmpty();
                         },
                         30000) &&
                     Save(test, dir.filePath(QStringLiteral("image-test.png")));
                test.done(0);
                state.imageTestMode.store(0);
            }
            if (ok) {
                // Looks the camera up by serial on every call, because ONVIF rows may appear after
                // the first search.
                const auto onvifCamera = [&](int n) -> DevicePtr {
                    for (int row = 0; row < table.RowCount(); ++row)
                        if (DevicePtr d = table.RowDevice(row);
                            d && RecordText(*d, d->serialNumber) == "ON000" + std::to_string(n))
                            return d;
                    return nullptr;
                };
                // Waiting for ON0005 stands for all five ONVIF cameras being found.
                ok = RunUntil([&] { return onvifCamera(5) != nullptr; }, 30000);
                if (!ok)
                    std::fprintf(stderr, "video_screens: the search found no ONVIF camera\n");
                // Not devices[1]: the image test logged its session out when it ended.
                const size_t sdkShown[] = {0, 2, 3, 4};
                std::vector<DevicePtr> mixed;
                // Interleaves an SDK camera with ON0001 to ON0004 and sets each SDK result to
                // Pending; ON0005 is added last as the ninth cell.
                for (int k = 0; ok && k < 4; ++k) {
                    devices[sdkShown[k]]->result.store(CommandResult::Pending);
                    mixed.push_back(devices[sdkShown[k]]);
                    mixed.push_back(onvifCamera(k + 1));
                }
                if (ok) {
                    mixed.push_back(onvifCamera(5));
                    vx::video::CMULPLay grid(mixed, false);
                    grid.show();
                    ok = RunUntil(
                             [&] {
                                 // Only the first eight cells must paint; the ninth camera's
                                 // stream is refused. The ONVIF cameras get 60 seconds.
                                 for (int k = 0; k < 8; ++k)
                                     if (grid.cells()[static_cast<size_t>(k)]->paintedPictures() < 5)
                                         return false;
                                 return true;
                             },
                             60000) &&
                         Save(grid, dir.filePath(QStringLiteral("grid-onvif-sdk.png")));
                    grid.done(0);
                }
            }
            result = ok ? 0 : 1;
            if (!ok)
                std::fprintf(stderr, "video_screens: the cameras did not play\n");
        }
    }
    unsetenv("VEXMUND_LAB");
    // Stopped only after the core has been destroyed at the end of the block above.
    sim.stop();
    return result;
}
