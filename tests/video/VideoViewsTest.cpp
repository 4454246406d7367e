// The single view and the grid against the in-process simulator (offscreen, real widgets):
// the grid's devices from the ticked rows, its layout, its frames and the test pattern in its
// cells, cameras without a session, the single view's login, full screen and stop.

#include "access/RowUpdatePoster.h"
#include "discovery/DeviceTable.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "sdk/player/PortTable.h"
#include "support/CoreLab.h"
#include "support/QtTestApp.h"
#include "tests/video/PictureChecks.h"
#include "video/GridDevices.h"
#include "video/ui/CMULPLay.h"
#include "video/ui/CStaWnd.h"
#include "video/ui/VideoCommands.h"
#include "video/ui/WatchVideo.h"
#include "support/CallRecorder.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <optional>

namespace vx::video {
namespace {

using vx::test::RunUntil;

using vx::video::test::ShowsPicture;

// Each call grabs the widget anew, so two calls on a live picture may read different frames.
QColor PixelAt(QWidget& widget, int x, int y)
{
    return widget.grab().toImage().pixelColor(x, y);
}

// Each test starts a simulated fleet and searches for it. It then reaches cameras by serial
// through camera(n), or adds rows with no session through addOfflineRow.
class VideoViewsTest : public vx::test::CoreLab {
protected:
    // Runs TestApp() before every test body, ahead of any widget the test creates.
    void SetUp() override { TestApp(); }

    void startCameras(int count)
    {
        // The search that follows fills the device table, so camera(n) and the row checks find the
        // fleet's cameras.
        startLab(vx::test::NumberedLabFleet(count), 0.2);
        searchAndWait();
    }

    DevicePtr camera(int n) const
    {
        char serial[16];
        // Serials are "SN" plus four digits, e.g. n = 1 gives "SN0001", the serial the
        // silent-camera test looks up in the simulator.
        std::snprintf(serial, sizeof serial, "SN%04d", n);
        return device(serial);
    }

    // A record of the table with no session: the grid shows it black.
    DevicePtr addOfflineRow(const char* address)
    {
        discovery::DeviceTable& table = core->table();
        // Value-initialised, so every field the lines below leave unset starts zeroed.
        SearchRecord found{};
        std::snprintf(found.serialNumber, sizeof found.serialNumber, "OFF%s", address);
        std::snprintf(found.deviceType, sizeof found.deviceType, "IPC");
        std::snprintf(found.ipAddress, sizeof found.ipAddress, "%s", address);
        DevicePtr record = table.CreateRecord(found);
        // Appends the row at the end of the list, then links it to the record; nothing gives it a
        // session handle.
        const int row = table.InsertRow(table.RowCount(), QString::fromLatin1(address), QString());
        table.SetRowDevice(row, record);
        return record;
    }
};

TEST_F(VideoViewsTest, GridDevicesAreTheTickedCamerasWithoutNvrsOrConflictsAtMost250)
{
    // Three cameras plus 300 offline rows give more eligible rows than the grid takes.
    startCameras(3);
    discovery::DeviceTable& table = core->table();
    for (int i = 0; i < 300; ++i) {
        char address[32];
        std::snprintf(address, sizeof address, "10.%d.%d.5", i / 200, i % 200);
        addOfflineRow(address);
    }
    const int nvrRow = 1, conflictRow = 2;
    // A device type of "NVR-16" marks row 1 as an NVR, which the grid leaves out.
    SetRecordText(*table.RowDevice(nvrRow), table.RowDevice(nvrRow)->deviceType, "NVR-16");
    table.RowDevice(conflictRow)->ipConflict.store(1); // flagged for a conflict, as its row says
    // The status cell carries the conflict text too, so row 2 looks like a conflicting row in the
    // list.
    table.SetCell(conflictRow, access::StatusColumn, res::LoadText(ids::IpConflict));
    // Every row is ticked except row 5, so it is left out like the NVR and the conflicting row.
    for (int row = 0; row < table.RowCount(); ++row)
        table.SetTicked(row, row != 5);

    // The collected list must be cut at 250 even though far more rows are ticked and eligible.
    const std::vector<DevicePtr> devices = CollectGridDevices(table, core->access().working(), core->access().rows());
    ASSERT_EQ(devices.size(), 250u);
    std::vector<int> rows;
    for (const DevicePtr& d : devices)
        rows.push_back(table.RowOf(d.get()));
    std::vector<int> expected;
    // Skipping rows 1, 2 and 5 fills 250 entries at row 252: rows 0 to 252 are 253 rows, less the
    // three.
    for (int row = 0; static_cast<int>(expected.size()) < 250; ++row)
        if (row != nvrRow && row != conflictRow && row != 5)
            expected.push_back(row);
    EXPECT_EQ(rows, expected) << "the first 250 eligible rows in list order";
}

TEST_F(VideoViewsTest, GridShowsTheTestPatternWithFramesAndKeepsCamerasWithoutSessionBlack)
{
    startCameras(4);
    std::vector<DevicePtr> devices = {camera(1), camera(2), camera(3), camera(4)};
    for (const DevicePtr& d : devices)
        ASSERT_TRUE(d && d->sessionHandle.load() > 0);
    // Results are stored before the grid is built. The frame checks expect green for Success, red
    // for Failure, and no frame where no result was stored (cell 2).
    devices[0]->result.store(CommandResult::Success);
    devices[1]->result.store(CommandResult::Failure);
    DevicePtr offline = addOfflineRow("192.168.1.200");
    offline->result.store(CommandResult::Failure);
    devices.push_back(offline);

    CMULPLay grid(devices, false);
    grid.show();
    // Five devices need the smallest square that holds them: 2 x 2 holds 4, so 3 x 3 with nine
    // cells.
    ASSERT_EQ(grid.side(), 3) << "5 devices: 3 x 3";
    ASSERT_EQ(grid.cells().size(), 9u);
    for (CStaWnd* cell : grid.cells())
        EXPECT_EQ(cell->property("controlId").toInt(), CStaWnd::ControlId);
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(RunUntil([&] { return grid.cells()[k]->paintedPictures() >= 3; }, 30000)) << k;
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(ShowsPicture(*grid.cells()[k])) << k;
        // Grid cells are expected to play on ports from 1000 to 9999.
        EXPECT_GE(grid.owner(k).port.load(), 1000);
        EXPECT_LE(grid.owner(k).port.load(), 9999);
    }
    // The offline row has no session, so its cell stays black and gets no play handle.
    EXPECT_EQ(grid.owner(4).realHandle.load(), 0) << "the grid never logs in";
    EXPECT_FALSE(grid.cells()[4]->hasPicture());
    EXPECT_FALSE(ShowsPicture(*grid.cells()[4]));
    EXPECT_EQ(grid.cells()[5]->device(), nullptr) << "cells past the devices stay empty";

    struct Frame {
        int cell;
        QColor colour;
    } frames[] = {{0, QColor(0, 255, 0)}, {1, QColor(255, 0, 0)}, {4, QColor(255, 0, 0)}};
    for (const Frame& f : frames) {
        EXPECT_EQ(grid.cells()[f.cell]->frameColour(), f.colour) << f.cell;
        // Reads a corner and a point on the left edge half-way down, two points the frame is
        // expected to cover.
        EXPECT_EQ(PixelAt(*grid.cells()[f.cell], 1, 1), f.colour) << f.cell;
        EXPECT_EQ(PixelAt(*grid.cells()[f.cell], 4, grid.cells()[f.cell]->height() / 2), f.colour) << f.cell;
    }
    EXPECT_FALSE(grid.cells()[2]->frameColour().isValid()) << "no result, no frame";

    // Closing the grid must release every cell's handle and port; OpenPortCount shows that none is
    // left open anywhere.
    grid.done(QDialog::Accepted);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(grid.owner(k).realHandle.load(), 0);
        EXPECT_EQ(grid.owner(k).port.load(), 0);
    }
    EXPECT_EQ(vx::player::OpenPortCount(), 0u);
}

// A framed cell shows its picture inside the frame, whole: the frame covers none of the
// picture's edge (the top of the camera's address line was cut by it).
TEST_F(VideoViewsTest, GridFramesSurroundTheirPictureInsteadOfCoveringItsEdge)
{
    startCameras(1);
    const DevicePtr d = camera(1);
    ASSERT_TRUE(d);
    d->result.store(CommandResult::Success);
    CMULPLay grid({d}, false);
    grid.show();
    CStaWnd* cell = grid.cells()[0];
    std::optional<vx::player::Picture> painted;
    // Installed before the wait, so the observer has seen a painted picture by the time three have
    // been counted.
    cell->setPaintObserver([&](const vx::player::Picture& picture) { painted = picture; });
    ASSERT_TRUE(RunUntil([&] { return cell->paintedPictures() >= 3; }, 30000));
    const QImage shot = cell->grab().toImage(); // the observer sees what this paints
    ASSERT_TRUE(painted.has_value());
    const int frame = CStaWnd::FrameWidth;
    // The picture area is the cell inset by FrameWidth on every side, e.g. a 200 x 150 cell with a
    // 3-pixel frame gives (3, 3) and 194 x 144.
    EXPECT_EQ(cell->pictureRect(), cell->rect().adjusted(frame, frame, -frame, -frame));
    ASSERT_EQ(QSize(painted->width, painted->height), cell->pictureRect().size()) << "scaled for the inside";
    // Wraps the painted pixels in place; `painted` lives to the end of the test, so the buffer
    // outlives the image.
    const QImage picture(painted->pixels.data(), painted->width, painted->height, painted->stride,
                         QImage::Format_RGB32);
    int covered = 0;
    // Rows 0 to 16 are all compared, then 24, 32 and so on; the address line sits at the top.
    for (int y = 0; y < picture.height(); y += 1 + (y >= 16) * 7) // the top rows all, then every 8th
        for (int x = 0; x < picture.width(); ++x)
            covered += (shot.pixel(frame + x, frame + y) & 0xFFFFFF) != (picture.pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(covered, 0);
    // The rows above the picture belong to the frame, green for a Success result.
    for (int y = 0; y < frame; ++y)
        EXPECT_EQ(shot.pixelColor(cell->width() / 2, y), QColor(0, 255, 0)) << y;
    grid.done(QDialog::Accepted);
}

TEST_F(VideoViewsTest, SingleViewLogsInPlaysSilentlyTogglesFullScreenAndStops)
{
    startCameras(1);
    DevicePtr d = camera(1);
    ASSERT_TRUE(d);
    // Logs out and clears the session and login state, so the view has to log in on its own.
    core->access().Logout(d);
    d->sessionHandle.store(0);
    d->loginState.store(LoginState::None);

    WatchVideo view(core->access(), d, true);
    view.show();
    EXPECT_EQ(view.windowTitle(), res::LoadText(ids::SingleViewTitle));
    ASSERT_TRUE(RunUntil([&] { return view.surface()->paintedPictures() >= 3; }, 30000));
    EXPECT_GE(view.loginAttempts(), 1);
    EXPECT_GT(d->sessionHandle.load(), 0);
    const int32_t playerPort = view.owner().port.load();
    EXPECT_GE(playerPort, 1);
    // The single view's port is expected to lie between 1 and 10000.
    EXPECT_LE(playerPort, 10000);
    EXPECT_TRUE(ShowsPicture(*view.surface()));
    // Waits until the port has counted audio samples, so the stream that is checked for silence
    // does carry sound; before the port has statistics, value_or counts zero.
    ASSERT_TRUE(RunUntil([&] { return vx::player::Statistics(playerPort).value_or(vx::player::PortStatistics{}).audioSamples > 0; }));
    EXPECT_FALSE(vx::player::PortTable::instance().heard(playerPort)) << "the single view is silent";
    // The player scales the decoded picture to the surface's width.
    EXPECT_EQ(vx::player::Statistics(playerPort)->lastWidth, view.surface()->width()) << "scaled for the view";

    // Each double click on the surface toggles full screen.
    QTest::mouseDClick(view.surface(), Qt::LeftButton);
    EXPECT_TRUE(view.isFullScreenView());
    QTest::mouseDClick(view.surface(), Qt::LeftButton);
    EXPECT_FALSE(view.isFullScreenView());

    view.done(QDialog::Accepted);
    // The stream stops on the view's worker; the window goes after the pause that follows.
    ASSERT_TRUE(RunUntil([&] { return !view.isVisible(); }));
    // The view keeps the result it was given, even though its window closes later, on the worker's
    // schedule.
    EXPECT_EQ(view.result(), QDialog::Accepted);
    EXPECT_EQ(view.owner().realHandle.load(), 0);
    EXPECT_EQ(view.owner().port.load(), 0);
    // Statistics are gone once the port is closed.
    EXPECT_FALSE(vx::player::Statistics(playerPort).has_value());
    EXPECT_GT(d->sessionHandle.load(), 0) << "the session stays open";
}

TEST_F(VideoViewsTest, SingleViewOfACameraThatCannotLogInStaysBlackWithoutAMessage)
{
    startCameras(1);
    // An address no simulated camera answers, with no session, so every login fails.
    DevicePtr absent = addOfflineRow("192.168.1.240");
    WatchVideo view(core->access(), absent, false);
    view.show();
    // The view's worker makes every attempt; once the view has closed, the worker has ended and
    // nothing more is to come.
    ASSERT_TRUE(RunUntil([&] { return view.loginAttempts() == SingleView::LoginTries; }, 60000));
    view.done(QDialog::Rejected);
    ASSERT_TRUE(RunUntil([&] { return !view.isVisible(); }, 60000));
    // The count stays at three after the close, so no attempt is made after the view has ended.
    EXPECT_EQ(view.loginAttempts(), 3);
    EXPECT_EQ(view.owner().port.load(), 0) << "no stream was opened";
    EXPECT_EQ(view.owner().realHandle.load(), 0);
    EXPECT_FALSE(view.surface()->hasPicture());
    // A failed login shows no message box.
    EXPECT_TRUE(port->recordedPrompts.messages.empty());
}

TEST_F(VideoViewsTest, SingleViewTitleComesFromTheActiveStringTable)
{
    startCameras(1);
    struct Case {
        bool english;
        QString title;
    } cases[] = {{false, QStringLiteral("播放")}, {true, QStringLiteral("Play")}};
    for (const Case& c : cases) {
        if (c.english) {
            ASSERT_TRUE(res::LoadEnglishModule(std::string(VEXMUND_BINARY_DIR) + "/bin/" + res::EnglishModuleFile));
        }
        // No device is needed; only the title is read.
        WatchVideo view(core->access(), nullptr, false);
        EXPECT_EQ(view.windowTitle(), c.title);
    }
    // Returns to the built-in strings so that later tests see the Chinese texts again.
    res::UseBuiltInStrings();
}

// Opened from the list as a user opens it (modal, exec): a double click shows the view over the
// whole screen without a frame, a second one brings it back, and the view stays open all along.
TEST_F(VideoViewsTest, DoubleClicksShowTheRunningSingleViewFullScreenAndBack)
{
    startCameras(1);
    QWidget window;
    window.show();
    struct Look {
        bool open = false; // shown and still the modal window
        bool fullScreen = false;
        QRect geometry;
    };
    std::vector<Look> looks;
    QRect screen, normal;
    bool endedByTest = false;
    // OpenSingleView blocks in the modal loop, so the checks are queued first. They run from
    // inside that loop, where the view is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* view = dynamic_cast<WatchVideo*>(QApplication::activeModalWidget());
        if (!view)
            return; // the view never opened: the checks below fail
        screen = view->screen()->geometry();
        normal = view->geometry();
        const auto look = [&] {
            // Open means both shown and still modal, so a view that closed or lost modality on a
            // toggle counts as not open.
            return Look{view->isVisible() && QApplication::activeModalWidget() == view,
                        view->isFullScreenView() && view->windowState().testFlag(Qt::WindowFullScreen),
                        view->geometry()};
        };
        for (const bool full : {true, false}) {
            QTest::mouseDClick(view->surface(), Qt::LeftButton);
            // Waits up to 5 s for the full-screen or normal geometry, or for the view to close.
            // The result is ignored because the recorded look tells which one happened.
            RunUntil([&] { return view->geometry() == (full ? screen : normal) || !view->isVisible(); }, 5000);
            looks.push_back(look());
        }
        // Set just before the close, so a view that ended by itself leaves it false.
        endedByTest = true;
        view->done(QDialog::Accepted);
    });
    OpenSingleView(window, core->access(), camera(1), false);
    ASSERT_EQ(looks.size(), 2u);
    EXPECT_TRUE(looks[0].open) << "full screen must not close the view";
    EXPECT_TRUE(looks[0].fullScreen);
    EXPECT_EQ(looks[0].geometry, screen);
    EXPECT_TRUE(looks[1].open) << "leaving full screen must not close the view";
    EXPECT_FALSE(looks[1].fullScreen);
    EXPECT_EQ(looks[1].geometry, normal);
    EXPECT_TRUE(endedByTest) << "the view ended before the test closed it";
}

// The window's thread neither calls the SDK nor waits while the single view tries a camera that
// never answers its login, and while the view closes: the logins, the stop and its pause run on
// the view's worker.
TEST_F(VideoViewsTest, SingleViewOfASilentCameraNeverMakesTheWindowWait)
{
    startCameras(1);
    DevicePtr d = camera(1);
    core->access().Logout(d);
    camsim::Faults silent;
    silent.silentLogin = true;
    // Only SN0001 ignores logins; findCamera's index picks its fault set.
    ASSERT_TRUE(sim->setFaults(static_cast<size_t>(sim->findCamera("SN0001")), silent));

    // Created before the view, so the view's logins, its close and its destruction at the end of
    // the block all fall within what is recorded.
    vx::test::CallRecorder recorder;
    {
        WatchVideo view(core->access(), d, true);
        view.show();
        ASSERT_TRUE(RunUntil([&] { return view.loginAttempts() == SingleView::LoginTries; }, 60000));
        view.done(QDialog::Rejected);
        ASSERT_TRUE(RunUntil([&] { return !view.isVisible(); }));
    }
    recorder.pause();
    EXPECT_TRUE(recorder.onWatchedThread().empty()) << vx::test::Describe(recorder.onWatchedThread());
    // At least two login calls were made, and none of them on the window's thread.
    EXPECT_GE(recorder.elsewhere("IP_NET_DVR_Login"), 2u) << "the logins were made, on other threads";
    EXPECT_EQ(d->sessionHandle.load(), 0);
    // No login is left waiting after the view has gone.
    EXPECT_EQ(core->access().logins().pendingCount(), 0u);
}

TEST_F(VideoViewsTest, PlayTickedTellsThatNothingIsTickedOrOpensTheGridOfTheTickedCameras)
{
    startCameras(2);
    QWidget window;
    // Nothing is ticked yet: the call shows a single prompt and opens no grid.
    PlayTickedDevices(window, core->access(), core->table(), false);
    ASSERT_EQ(port->recordedPrompts.messages.size(), 1u);
    EXPECT_EQ(port->recordedPrompts.messages[0], res::LoadText(ids::SelectDeviceFirst));

    core->table().SetTicked(core->table().RowOf(camera(2).get()), true);
    int side = 0;
    bool playing = false;
    // Queued before the second call, it runs inside the grid's modal loop, reads the layout, waits
    // up to 30 s for a picture, then closes the grid.
    QTimer::singleShot(0, [&] {
        auto* grid = dynamic_cast<CMULPLay*>(QApplication::activeModalWidget());
        ASSERT_TRUE(grid);
        side = grid->side();
        playing = RunUntil([&] { return grid->cells()[0]->paintedPictures() >= 1; }, 30000);
        grid->done(QDialog::Accepted);
    });
    PlayTickedDevices(window, core->access(), core->table(), false);
    EXPECT_EQ(side, 1) << "one ticked camera: 1 x 1";
    EXPECT_TRUE(playing);
    // Closing the grid leaves no player port open.
    EXPECT_EQ(vx::player::OpenPortCount(), 0u);
}

} // namespace
} // namespace vx::video
