// ONVIF cameras in the views, through the player's RTSP input: the tool's core, the player and
// the simulator (its RTSP server) in one process, real time, offscreen.
//   1. the single view of an ONVIF camera's main stream (H.264 1280 x 720, 25 pictures a
//      second, G.711 sound): the share of the received frames painted (goal: at least 99 %),
//      the latency from a packet's arrival to its picture painted, p99 (goal: at most 150 ms),
//      the UI loop's longest gap (goal: at most 50 ms), and the time from the view's opening
//      to its first picture (goal: at most 1.5 s; the camera's stream was played once before,
//      so the simulator's one-time encoding of its loop is not counted);
//   2. a grid of 64 ONVIF sub streams (H.264 640 x 360, 25 a second): frames painted (goal: at
//      least 95 %), the longest UI gap (goal: at most 50 ms);
//   3. a grid of 250 cells, 125 SDK and 125 ONVIF sub streams in turn: the slowest cell's
//      pictures per second (goal: at least 5), the longest UI gap (printed with its goal of 50 ms).
// Each is measured for VEXMUND_ONVIF_SECONDS (default 15) once every cell has painted.

#include "bench/BenchReport.h"
#include "bench/video/VideoLab.h"
#include "sdk/player/RtspReaderTable.h"
#include "video/ui/CMULPLay.h"
#include "video/ui/CStaWnd.h"
#include "video/ui/WatchVideo.h"

#include <QApplication>

#include <optional>

namespace {

using vx::bench::Goal;
using vx::bench::ReportCheck;
using vx::bench::ReportFigure;

// ONVIF-only camera n of the bench: serial "ON<nnnn>", the numbered lab's address of 1000 + n.
vx::camsim::CameraSpec OnvifBenchCamera(int n)
{
    vx::camsim::CameraSpec c = vx::camsim::NumberedLabCamera(1000 + n);
    char serial[16];
    std::snprintf(serial, sizeof serial, "ON%04d", n);
    c.serial = serial;
    c.speaksSdk = false;
    c.speaksOnvif = true;
    return c;
}

std::string StateValue(vx::camsim::Simulator& sim, const std::string& serial, const std::string& key)
{
    const std::string state = sim.control("state " + serial);
    const std::string prefix = "\n" + key + "=";
    const size_t at = state.find(prefix);
    return at == std::string::npos ? std::string()
                                   : state.substr(at + prefix.size(), state.find('\n', at + 1) - at - prefix.size());
}

// The record the ONVIF search makes of a camera it could read (the bench skips the search's
// identity reads, which are not what is measured).
DevicePtr OnvifRecord(vx::camsim::Simulator& sim, int n)
{
    auto d = std::make_shared<DeviceRecord>();
    char serial[16];
    std::snprintf(serial, sizeof serial, "ON%04d", n);
    SetRecordText(*d, d->serialNumber, serial);
    SetRecordText(*d, d->ipAddress, StateValue(sim, serial, "ip"));
    SetRecordText(*d, d->onvifXAddr, StateValue(sim, serial, "onvif-address"));
    SetRecordText(*d, d->userName, "admin");
    SetRecordText(*d, d->password, "739105");
    d->transport.store(Transport::Onvif);
    d->loginState.store(LoginState::LoggedIn);
    return d;
}

vx::camsim::FleetSpec MixedFleet(int sdkCameras, int onvifCameras)
{
    vx::camsim::FleetSpec fleet = vx::camsim::NumberedLabFleet(sdkCameras);
    for (int n = 1; n <= onvifCameras; ++n)
        fleet.cameras.push_back(OnvifBenchCamera(n));
    return fleet;
}

uint64_t VideoPackets(const vx::video::StreamOwner& owner)
{
    const auto counters = vx::player::RtspStatistics(owner.port.load());
    return counters ? counters->videoPackets : owner.videoBlocks.load();
}

bool MeasureSingleView(int seconds)
{
    std::printf("single view of an ONVIF camera's main stream, %d s\n", seconds);
    return vx::bench::WithLabCore(MixedFleet(0, 1), 0, [&](vx::core::ToolCore& core, const std::vector<DevicePtr>&,
                                                             vx::camsim::Simulator& sim) {
        const DevicePtr camera = OnvifRecord(sim, 1);
        {
            // The simulator encodes a camera's loop when it is first played.
            vx::video::WatchVideo warmUp(core.access(), camera, true);
            warmUp.show();
            vx::bench::RunUntil([&] { return warmUp.surface()->paintedPictures() > 0; }, 300000);
            warmUp.done(0);
            vx::bench::RunUntil([&] { return !warmUp.isVisible(); }, 10000);
        }
        QElapsedTimer opening;
        opening.start();
        vx::video::WatchVideo view(core.access(), camera, true);
        view.show();
        const bool shown = vx::bench::RunUntil([&] { return view.surface()->paintedPictures() > 0; }, 60000);
        const double firstPictureMs = static_cast<double>(opening.nsecsElapsed()) / 1e6;
        ReportCheck("the view shows a picture", shown, "a picture");
        if (!shown)
            return;
        vx::bench::PaintLatencies latencies;
        view.surface()->setPaintObserver(latencies.observer());
        const uint64_t paintedBefore = view.surface()->paintedPictures();
        const uint64_t receivedBefore = VideoPackets(view.owner());
        const vx::bench::UiGapMeter gaps;
        QElapsedTimer window;
        window.start();
        vx::bench::RunUntil([&] { return window.elapsed() >= seconds * 1000; }, seconds * 1000 + 1000);
        const uint64_t painted = view.surface()->paintedPictures() - paintedBefore;
        const uint64_t received = VideoPackets(view.owner()) - receivedBefore;
        view.surface()->setPaintObserver(nullptr);
        std::printf("measured: ");
        vx::bench::PrintSlowestEvent();
        view.done(0);
        vx::bench::RunUntil([&] { return !view.isVisible(); }, 10000);
        std::printf("frames received %llu, painted %llu\n", static_cast<unsigned long long>(received),
                    static_cast<unsigned long long>(painted));
        ReportFigure("frames painted", vx::bench::PaintedShare(painted, received), " %", Goal::AtLeast, 99);
        ReportFigure("latency from packet to picture painted, p99", latencies.p99(), " ms", Goal::AtMost, 150);
        ReportFigure("longest UI event-loop gap", gaps.longestMs(), " ms", Goal::AtMost, 50);
        ReportFigure("from the view's opening to its first picture", firstPictureMs, " ms", Goal::AtMost, 1500);
    });
}

struct GridGoals {
    double paintedShare; // per cent, 0: not a goal
    double minCellFps;   // 0: not a goal
};

// A grid of `sdkCameras` SDK and `onvifCameras` ONVIF sub streams, mixed in turn.
bool MeasureGrid(int sdkCameras, int onvifCameras, int seconds, const GridGoals& goals)
{
    std::printf("grid of %d SDK and %d ONVIF sub streams, %d s\n", sdkCameras, onvifCameras, seconds);
    return vx::bench::WithLabCore(MixedFleet(sdkCameras, onvifCameras), sdkCameras, [&](vx::core::ToolCore&,
                                                                                        const std::vector<DevicePtr>& sdk,
                                                                                        vx::camsim::Simulator& sim) {
        std::vector<DevicePtr> devices;
        for (int k = 0; k < std::max(sdkCameras, onvifCameras); ++k) {
            if (k < sdkCameras)
                devices.push_back(sdk[static_cast<size_t>(k)]);
            if (k < onvifCameras)
                devices.push_back(OnvifRecord(sim, k + 1));
        }
        std::optional<vx::bench::UiGapMeter> openingGaps(std::in_place);
        QElapsedTimer opening;
        opening.start();
        vx::video::CMULPLay grid(devices, false);
        grid.show();
        const int count = grid.deviceCount();
        const auto cell = [&](int k) { return grid.cells()[static_cast<size_t>(k)]; };
        const bool allPainted = vx::bench::RunUntil(
            [&] {
                for (int k = 0; k < count; ++k)
                    if (cell(k)->paintedPictures() == 0)
                        return false;
                return true;
            },
            300000);
        ReportCheck("every cell shows a picture", allPainted, "all cells");
        std::printf("opening: %.0f ms until every cell painted, longest UI gap meanwhile %.1f ms; ",
                    static_cast<double>(opening.elapsed()), openingGaps->longestMs());
        vx::bench::PrintSlowestEvent();
        openingGaps.reset();

        std::vector<uint64_t> paintedBefore(static_cast<size_t>(count)), receivedBefore(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k) {
            paintedBefore[static_cast<size_t>(k)] = cell(k)->paintedPictures();
            receivedBefore[static_cast<size_t>(k)] = VideoPackets(grid.owner(k));
        }
        const vx::bench::UiGapMeter gaps;
        QElapsedTimer window;
        window.start();
        vx::bench::RunUntil([&] { return window.elapsed() >= seconds * 1000; }, seconds * 1000 + 1000);
        const double elapsed = static_cast<double>(window.elapsed()) / 1000.0;
        std::printf("measured: ");
        vx::bench::PrintSlowestEvent();
        uint64_t painted = 0, received = 0;
        double slowestFps = 1e9;
        for (int k = 0; k < count; ++k) {
            const uint64_t cellPainted = cell(k)->paintedPictures() - paintedBefore[static_cast<size_t>(k)];
            painted += cellPainted;
            received += VideoPackets(grid.owner(k)) - receivedBefore[static_cast<size_t>(k)];
            slowestFps = std::min(slowestFps, static_cast<double>(cellPainted) / elapsed);
        }
        QElapsedTimer closing;
        closing.start();
        grid.done(0);
        std::printf("closing: the streams stopped and the grid gone in %.1f ms\n",
                    static_cast<double>(closing.nsecsElapsed()) / 1e6);
        vx::bench::RunUntil([] { return vx::player::LiveRtspReaders() == 0; }, 30000);
        std::printf("frames received %llu, painted %llu\n", static_cast<unsigned long long>(received),
                    static_cast<unsigned long long>(painted));
        if (goals.paintedShare > 0)
            ReportFigure("frames painted", vx::bench::PaintedShare(painted, received), " %", Goal::AtLeast,
                         goals.paintedShare);
        if (goals.minCellFps > 0)
            ReportFigure("slowest cell", slowestFps, " pictures/s", Goal::AtLeast, goals.minCellFps);
        ReportFigure("longest UI event-loop gap", gaps.longestMs(), " ms", Goal::AtMost, 50);
    });
}

} // namespace

int main(int argc, char** argv)
{
    return vx::bench::VideoBenchMain(argc, argv, "VEXMUND_ONVIF_SECONDS", [](int seconds) {
        const bool single = MeasureSingleView(seconds);
        const bool grid64 = MeasureGrid(0, 64, seconds, GridGoals{95, 0});
        const bool grid250 = MeasureGrid(125, 125, seconds, GridGoals{0, 5});
        return single && grid64 && grid250;
    });
}
