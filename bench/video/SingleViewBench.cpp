// The single view ("播放") of a main stream, 1280 x 720 at 25 pictures a second:
//   1. live, against the in-process simulator at real time, offscreen: the share of the
//      received frames painted (goal: at least 99 %) and the latency from a block's arrival to
//      its picture painted, p99 (goal: under 100 ms), with the UI loop's longest gap;
//   2. the decoding cost per frame on the simulator's own encoded loop, as a ratio to the FFmpeg
//      command-line decoder on one thread on the same bytes (goal: at most 1.3), and the cost
//      of the whole picture (decoding, conversion and scaling to the view's size) beside it.
// The live part runs VEXMUND_SINGLE_SECONDS (default 15) once the first picture is painted.

#include "bench/BenchReport.h"
#include "bench/video/VideoLab.h"
#include "camsim/MediaLoops.h"
#include "platform/Clock.h"
#include "platform/NetGuard.h"
#include "sdk/netsdk/StreamReceiver.h"
#include "sdk/player/Player.h"
#include "sdk/player/VideoDecoder.h"
#include "video/ui/VideoSurface.h"
#include "video/ui/WatchVideo.h"

#include <QApplication>
#include <QTemporaryDir>

#include <ctime>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using vx::bench::Goal;
using vx::bench::ReportCheck;
using vx::bench::ReportFigure;

// Loops of the encoded stream decoded for the cost (100 frames each).
constexpr int CostLoops = 20;

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double ChildrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool MeasureLive(int seconds)
{
    std::printf("single view of a main stream, %d s\n", seconds);
    return vx::bench::WithLabCore(1, [&](vx::core::ToolCore& core, const std::vector<DevicePtr>& devices,
                                         vx::camsim::Simulator&) {
        vx::video::WatchVideo view(core.access(), devices.front(), true);
        view.show();
        vx::video::VideoSurface& surface = *view.surface();
        const bool showing = vx::bench::RunUntil([&] { return surface.paintedPictures() > 0; }, 60000);
        ReportCheck("the view shows the camera's pictures", showing, "a painted picture");
        if (!showing)
            return;
        vx::bench::PaintLatencies latencies;
        surface.setPaintObserver(latencies.observer());
        const uint64_t paintedBefore = surface.paintedPictures();
        const uint64_t receivedBefore = view.owner().videoBlocks.load();
        const vx::bench::UiGapMeter gaps;
        QElapsedTimer window;
        window.start();
        vx::bench::RunUntil([&] { return window.elapsed() >= seconds * 1000; }, seconds * 1000 + 1000);
        const uint64_t painted = surface.paintedPictures() - paintedBefore;
        const uint64_t received = view.owner().videoBlocks.load() - receivedBefore;
        surface.setPaintObserver(nullptr);
        view.done(0);
        std::printf("frames received %llu, painted %llu, view %d x %d\n", static_cast<unsigned long long>(received),
                    static_cast<unsigned long long>(painted), surface.width(), surface.height());
        ReportFigure("frames painted", vx::bench::PaintedShare(painted, received),
                     " %", Goal::AtLeast, 99);
        ReportFigure("latency from block to picture painted, p99", latencies.p99(), " ms", Goal::AtMost, 100);
        ReportFigure("longest UI event-loop gap", gaps.longestMs(), " ms", Goal::AtMost, 50);
    });
}

// CPU seconds of `ffmpeg -threads 1` decoding `path`; negative when it did not run.
double ReferenceDecodeSeconds(const std::string& path)
{
    const double before = ChildrenCpuSeconds();
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        ::execlp("ffmpeg", "ffmpeg", "-nostdin", "-v", "error", "-threads", "1", "-f", "h264", "-i", path.c_str(), "-f",
                 "null", "-", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return ChildrenCpuSeconds() - before;
}

bool MeasureDecodingCost(int viewWidth, int viewHeight)
{
    vx::camsim::VideoLoop loop;
    std::string error;
    if (!vx::camsim::EncodeVideoLoop(vx::camsim::StreamLoopSpec(0, "192.168.1.10", 0), loop, error)) {
        std::printf("encoder: %s\n", error.c_str());
        return false;
    }
    if (loop.format.codec != vx::netsdk::wire::FourCc{'H', '2', '6', '4'}) {
        std::printf("the simulator streams MJPEG here (no H.264 encoder): no decoding cost to compare\n");
        return true;
    }
    vx::netsdk::wire::StreamHeader description;
    description.hasVideo = true;
    description.video = loop.format;
    const IP_NET_DVR_STREAM_HEADER header = vx::netsdk::MakeStreamHeader(description);

    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/main.h264";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(loop.format.config.data()),
                  static_cast<std::streamsize>(loop.format.config.size()));
        for (int i = 0; i < CostLoops; ++i)
            for (const vx::camsim::EncodedFrame& frame : loop.frames)
                out.write(reinterpret_cast<const char*>(frame.bytes.data()),
                          static_cast<std::streamsize>(frame.bytes.size()));
    }
    const double frames = static_cast<double>(CostLoops) * static_cast<double>(loop.frames.size());

    // The player's decoder on this thread: decoding alone, then decoding with the picture.
    const auto decodeAll = [&](bool withPicture) {
        vx::player::VideoDecoder decoder;
        if (decoder.open(&header.video, sizeof header.video) != IP_ZKW_OK)
            return -1.0;
        vx::player::Picture picture;
        const double start = ThreadCpuSeconds();
        int pictures = 0;
        for (int i = 0; i < CostLoops; ++i)
            for (const vx::camsim::EncodedFrame& frame : loop.frames)
                pictures += decoder.decode(frame.bytes.data(), static_cast<int>(frame.bytes.size()), frame.key,
                                           viewWidth, viewHeight, withPicture ? &picture : nullptr) ==
                            vx::player::VideoDecoder::Outcome::Picture;
        const double spent = ThreadCpuSeconds() - start;
        return pictures == static_cast<int>(frames) ? spent : -1.0;
    };
    const double decoding = decodeAll(false);
    const double whole = decodeAll(true);
    const double reference = ReferenceDecodeSeconds(path);
    if (decoding < 0 || whole < 0) {
        std::printf("the player's decoder did not decode every frame\n");
        return false;
    }
    std::printf("decoding cost per frame: player %.3f ms, with conversion to %d x %d %.3f ms\n",
                decoding / frames * 1000, viewWidth, viewHeight, whole / frames * 1000);
    if (reference <= 0) {
        std::printf("the FFmpeg command-line decoder did not run: no reference\n");
        return true;
    }
    std::printf("FFmpeg command line, one thread: %.3f ms per frame\n", reference / frames * 1000);
    ReportFigure("decoding cost per frame, ratio to FFmpeg (one thread)", decoding / reference, "", Goal::AtMost, 1.3);
    std::printf("whole picture (decoding, conversion, scaling), ratio to FFmpeg's decoding: %.2f\n", whole / reference);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    return vx::bench::VideoBenchMain(argc, argv, "VEXMUND_SINGLE_SECONDS", [](int seconds) {
        const bool live = MeasureLive(seconds);
        const bool cost = MeasureDecodingCost(704, 576);
        return live && cost;
    });
}
