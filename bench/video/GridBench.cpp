// The grid ("播放勾选设备") under load, the tool's core, the player and the simulator in one
// process, real time, offscreen:
//   1. 64 sub streams: share of the received frames painted (goal: at least 95 %), the longest
//      gap of the UI event loop (goal: at most 50 ms), the latency from a block's arrival to
//      its picture painted, p99 (goal: at most 200 ms);
//   2. 250 sub streams: blocks the SDK dropped because a stream callback did not take them in
//      time (goal: none; the blocks sent and not yet delivered at the end are shown), the slowest cell's
//      pictures per second (goal: at least 5), the longest UI gap (goal: at most 50 ms), latency
//      p99 (goal: at most 500 ms), and the growth of the resident memory over the measurement.
// Printed beside them: the opening (until every cell painted) with its longest UI gap, the
// slowest event the UI thread handled in each phase (what held it), and the closing's time.
// Each grid is measured for VEXMUND_GRID_SECONDS (default 15) after every cell has painted a
// picture (the simulator encodes each camera's loop when it is first played).

#include "bench/BenchReport.h"
#include "bench/video/VideoLab.h"
#include "platform/Clock.h"
#include "platform/NetGuard.h"
#include "sdk/netsdk/StreamReceiver.h"
#include "sdk/player/Player.h"
#include "video/ui/CMULPLay.h"
#include "video/ui/CStaWnd.h"

#include <QApplication>

#include <optional>

namespace {

using vx::bench::Goal;
using vx::bench::ReportCheck;
using vx::bench::ReportFigure;

struct GridGoals {
    double paintedShare;  // per cent, 0: not a goal
    double minCellFps;    // 0: not a goal
    bool noBlockLost;
    double latencyP99Ms;
};

// False when the grid could not be set up (no simulator, no logins).
bool MeasureGrid(int cameras, int seconds, const GridGoals& goals)
{
    std::printf("grid of %d sub streams, %d s\n", cameras, seconds);
    return vx::bench::WithLabCore(cameras, [&](vx::core::ToolCore&, const std::vector<DevicePtr>& devices,
                                                 vx::camsim::Simulator& sim) {
        std::optional<vx::bench::UiGapMeter> openingGaps(std::in_place);
        QElapsedTimer opening;
        opening.start();
        vx::video::CMULPLay grid(devices, false);
        grid.show();
        const double constructMs = static_cast<double>(opening.nsecsElapsed()) / 1e6;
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
        std::printf("opening: %.0f ms until every cell painted (the grid built and shown in %.1f ms), longest UI "
                    "gap meanwhile %.1f ms; ",
                    static_cast<double>(opening.elapsed()), constructMs, openingGaps->longestMs());
        vx::bench::PrintSlowestEvent();
        openingGaps.reset();

        vx::bench::PaintLatencies latencies;
        for (int k = 0; k < count; ++k)
            cell(k)->setPaintObserver(latencies.observer());
        std::vector<uint64_t> paintedBefore(static_cast<size_t>(count)), blocksBefore(static_cast<size_t>(count));
        uint64_t blocksReceivedBefore = 0;
        for (int k = 0; k < count; ++k) {
            paintedBefore[static_cast<size_t>(k)] = cell(k)->paintedPictures();
            blocksBefore[static_cast<size_t>(k)] = grid.owner(k).videoBlocks.load();
            blocksReceivedBefore += blocksBefore[static_cast<size_t>(k)];
        }
        const uint64_t sentBefore = sim.blocksSent();
        const uint64_t droppedBefore = vx::netsdk::StreamBlocksDroppedInProcess();
        const double memoryBefore = vx::bench::ResidentMiB();

        const vx::bench::UiGapMeter gaps;
        QElapsedTimer window;
        window.start();
        vx::bench::RunUntil([&] { return window.elapsed() >= seconds * 1000; }, seconds * 1000 + 1000);
        const double elapsed = static_cast<double>(window.elapsed()) / 1000.0;
        std::printf("measured: ");
        vx::bench::PrintSlowestEvent();

        uint64_t painted = 0, received = 0, blocksReceived = 0;
        double slowestFps = 1e9;
        for (int k = 0; k < count; ++k) {
            const uint64_t cellPainted = cell(k)->paintedPictures() - paintedBefore[static_cast<size_t>(k)];
            const uint64_t blocks = grid.owner(k).videoBlocks.load();
            painted += cellPainted;
            received += blocks - blocksBefore[static_cast<size_t>(k)];
            blocksReceived += blocks;
            slowestFps = std::min(slowestFps, static_cast<double>(cellPainted) / elapsed);
        }
        const uint64_t sent = sim.blocksSent();
        const uint64_t dropped = vx::netsdk::StreamBlocksDroppedInProcess() - droppedBefore;
        const double memoryAfter = vx::bench::ResidentMiB();
        for (int k = 0; k < count; ++k)
            cell(k)->setPaintObserver(nullptr);
        QElapsedTimer closing;
        closing.start();
        grid.done(0);
        std::printf("closing: the streams stopped and the grid gone in %.1f ms\n",
                    static_cast<double>(closing.nsecsElapsed()) / 1e6);

        std::printf("frames received %llu, painted %llu, sent by the simulator %llu\n",
                    static_cast<unsigned long long>(received), static_cast<unsigned long long>(painted),
                    static_cast<unsigned long long>(sent - sentBefore));
        if (goals.paintedShare > 0)
            ReportFigure("frames painted", vx::bench::PaintedShare(painted, received),
                         " %", Goal::AtLeast, goals.paintedShare);
        if (goals.minCellFps > 0)
            ReportFigure("slowest cell", slowestFps, " pictures/s", Goal::AtLeast, goals.minCellFps);
        if (goals.noBlockLost) {
            // The difference of the two counters also holds the blocks in flight at the instant.
            const double notYetDelivered = static_cast<double>(sent - sentBefore) -
                                           static_cast<double>(blocksReceived - blocksReceivedBefore);
            std::printf("sent and not yet delivered at the end (in flight): %.0f\n", std::max(0.0, notYetDelivered));
            ReportFigure("blocks dropped by the SDK", static_cast<double>(dropped), "", Goal::AtMost, 0);
        }
        ReportFigure("longest UI event-loop gap", gaps.longestMs(), " ms", Goal::AtMost, 50);
        ReportFigure("latency from block to picture painted, p99", latencies.p99(), " ms", Goal::AtMost,
                     goals.latencyP99Ms);
        ReportFigure("resident memory growth", memoryAfter - memoryBefore, " MiB", Goal::AtMost, 64);
    });
}

} // namespace

int main(int argc, char** argv)
{
    return vx::bench::VideoBenchMain(argc, argv, "VEXMUND_GRID_SECONDS", [](int seconds) {
        const bool ran64 = MeasureGrid(64, seconds, GridGoals{95, 0, false, 200});
        const bool ran250 = MeasureGrid(250, seconds, GridGoals{0, 5, true, 500});
        return ran64 && ran250;
    });
}
