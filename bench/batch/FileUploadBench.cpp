// The file upload's two costs.
//
// 1. Converting a 10-minute 44.1 kHz stereo MP3 into the cameras' PCM (8 kHz mono 16-bit) with
//    ConvertAudioToPcm, against the FFmpeg command-line tool doing the same conversion in the
//    same run (`ffmpeg -i IN -ac 1 -ar 8000 -f s16le OUT`; best of three runs each):
//      - time ratio ours / the tool's (goal: at most 1.0);
//      - sample count equal within 1 % of the tool's;
//      - signal-to-noise ratio of ours against the tool's output above 40 dB (at the best
//        alignment within 64 samples, which is printed).
//    Without the ffmpeg program the comparison is skipped with a line saying so, and only our
//    time is printed.
// 2. Uploading a 1 MiB PCM to 250 cameras of the camsim daemon (a separate process): wall time
//    from "开始上传" to the last confirmation, with the sessions already open (goal: within the
//    20 s upload timer, so that no row is marked failed in a real run); the first upload, which
//    logs every camera in (300 ms apart, nominal), is printed for reference.
// Time runs scaled (VEXMUND_BENCH_SCALE, default 0.25) in the tool and the daemon; the transfer
// itself is not scaled, so the upload's wall time is compared with the unscaled timer.
// Exit status: 0 when the figures could be taken (goals met or not), 1 when they could not.

#include "access/HeadlessWindowPort.h"
#include "access/WindowState.h"
#include "core/ToolCore.h"
#include "batch/AudioToPcm.h"
#include "batch/BatchEngine.h"
#include "batch/FileUpload.h"
#include "bench/BenchReport.h"
#include "bench/batch/BenchLabTable.h"
#include "camsim/DaemonProcess.h"
#include "platform/Clock.h"
#include "platform/NetGuard.h"
#include "support/TestMedia.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using vx::bench::Goal;
using vx::bench::ReportCheck;
using vx::bench::ReportFigure;

constexpr int Cameras = 250;
constexpr double MinutesOfAudio = 10;
constexpr int Repeats = 3;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<int16_t> ReadSamples(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    return samples;
}

// SNR of `ours` against `reference` (dB) at the best shift within ±maxLag samples.
double BestSnr(const std::vector<int16_t>& ours, const std::vector<int16_t>& reference, int maxLag, int& lagOut)
{
    double best = -1e9;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double signal = 0, noise = 0;
        for (size_t i = 0; i < reference.size(); ++i) {
            const int64_t j = static_cast<int64_t>(i) + lag;
            if (j < 0 || j >= static_cast<int64_t>(ours.size()))
                continue;
            const double r = reference[i], d = ours[static_cast<size_t>(j)] - r;
            signal += r * r;
            noise += d * d;
        }
        const double snr = noise == 0 ? 200 : 10 * std::log10(signal / noise);
        if (snr > best) {
            best = snr;
            lagOut = lag;
        }
    }
    return best;
}

bool ConversionBench(const fs::path& work)
{
    const fs::path mp3 = work / "ten minutes.mp3";
    vx::test::TestMediaSpec spec;
    spec.seconds = MinutesOfAudio * 60;
    std::string error;
    if (!vx::test::WriteTestMedia(mp3.string(), spec, error)) {
        std::printf("could not write the 10-minute MP3: %s\n", error.c_str());
        return false;
    }
    const fs::path ours = work / "ours.pcm";
    const fs::path theirs = work / "theirs.pcm";
    const bool haveTool = std::system("command -v ffmpeg >/dev/null 2>&1") == 0;
    double oursBest = 1e9, theirsBest = 1e9;
    for (int i = 0; i < Repeats; ++i) {
        fs::remove(ours);
        auto start = Clock::now();
        if (vx::batch::ConvertAudioToPcm(mp3.string(), ours.string(), 1, 16, 8000) != 0)
            return false;
        oursBest = std::min(oursBest, SecondsSince(start));
        if (haveTool) {
            const std::string command = "ffmpeg -nostdin -v error -y -i '" + mp3.string() + "' -ac 1 -ar 8000 -f s16le '" +
                                        theirs.string() + "'";
            start = Clock::now();
            if (std::system(command.c_str()) != 0) {
                std::printf("the ffmpeg program failed\n");
                return false;
            }
            theirsBest = std::min(theirsBest, SecondsSince(start));
        }
    }
    const std::vector<int16_t> oursSamples = ReadSamples(ours);
    std::printf("conversion of a %.0f-minute 44.1 kHz stereo MP3 (%.1f MB) to 8 kHz mono 16-bit PCM: %zu samples, "
                "best of %d: %.3f s (%.0f x real time)\n",
                MinutesOfAudio, static_cast<double>(fs::file_size(mp3)) / 1e6, oursSamples.size(), Repeats, oursBest,
                MinutesOfAudio * 60 / oursBest);
    if (!haveTool) {
        std::printf("  the ffmpeg program is not installed: time ratio, sample count and SNR against it skipped "
                    "(scripts/install-deps.sh dev installs it)\n");
        return true;
    }
    const std::vector<int16_t> theirSamples = ReadSamples(theirs);
    std::printf("  ffmpeg command-line tool: %zu samples, best of %d: %.3f s\n", theirSamples.size(), Repeats, theirsBest);
    ReportFigure("  time ratio ours / ffmpeg tool", oursBest / theirsBest, "", Goal::AtMost, 1.0);
    const double countDiff = theirSamples.empty() ? 100.0
        : 100.0 * std::abs(static_cast<double>(oursSamples.size()) - static_cast<double>(theirSamples.size())) /
              static_cast<double>(theirSamples.size());
    ReportFigure("  sample count difference", countDiff, " %", Goal::AtMost, 1.0);
    int lag = 0;
    const double snr = BestSnr(oursSamples, theirSamples, 64, lag);
    std::printf("  (best alignment: ours shifted by %d samples)\n", lag);
    ReportFigure("  signal-to-noise ratio against the tool's output", snr, " dB", Goal::AtLeast, 40.0);
    return true;
}

std::string WriteFleet()
{
    const std::string path = "/tmp/vexmund-upload-bench-" + std::to_string(getpid()) + ".fleet";
    std::ofstream out(path);
    out << "localhost = 10.30.0.3\n[adapter eth0]\ndescription = Bench adapter\naddress = 10.30.0.3 255.255.0.0\n";
    for (int i = 0; i < Cameras; ++i)
        out << "[camera]\nserial = UPL" << i << "\nmac = 02:00:00:02:" << (i >> 8) << ":" << (i & 255)
            << "\nip = 10.30." << (1 + i / 200) << "." << (10 + i % 200) << "\ngateway = 10.30.0.1\n";
    return path;
}

int Confirmed(vx::discovery::DeviceTable& table)
{
    int n = 0;
    for (int row = 0; row < table.RowCount(); ++row)
        if (const DevicePtr device = table.RowDevice(row))
            n += device->uploadOk.load() == 1 ? 1 : 0;
    return n;
}

// One "开始上传"; the wall seconds to the last confirmation, or a negative value when not every
// camera confirmed within the limit.
double UploadOnce(vx::core::ToolCore& core, const QString& pcm, double limitSeconds)
{
    const auto start = Clock::now();
    core.batch().StartUpload(pcm);
    while (Confirmed(core.table()) < Cameras) {
        if (SecondsSince(start) > limitSeconds)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return SecondsSince(start);
}

bool UploadBench(const fs::path& work, double scale)
{
    const fs::path pcm = work / "one mebibyte.pcm";
    {
        std::ofstream out(pcm, std::ios::binary);
        for (int i = 0; i < (1 << 19); ++i) {
            const int16_t sample = static_cast<int16_t>(8000 * std::sin(i * 0.3));
            out.put(static_cast<char>(sample & 0xff)).put(static_cast<char>((sample >> 8) & 0xff));
        }
    }
    const std::string fleet = WriteFleet();
    vx::camsim::DaemonProcess daemon({"--fleet", fleet, "--duration", "900"});
    std::remove(fleet.c_str());
    const std::string address = daemon.address();
    if (address.empty()) {
        std::printf("camsim did not start\n");
        return false;
    }
    setenv("VEXMUND_LAB", address.c_str(), 1);
    bool ran = false;
    {
        vx::access::HeadlessWindowPort port;
        vx::access::WindowState state;
        const fs::path settingsDir = work / "settings";
        fs::create_directories(settingsDir);
        vx::core::ToolCore core(port, state, settingsDir);
        port.rowUpdateHandler = [&core](const vx::access::RowUpdate& u) { core.discovery().ApplyRowUpdate(u); };
        port.notificationHandler = [&core](const vx::access::WindowNotification& n) { core.handleNotification(n); };
        state.uploadTypeIndex = vx::access::UploadTypeAudio;
        if (core.start() != 0) {
            std::printf("SDK did not start\n");
        } else if (!vx::bench::FillTickedTable(core, Cameras, scale)) {
            std::printf("the search found %d of %d cameras\n", core.table().RowCount(), Cameras);
        } else {
            const QString path = QString::fromStdString(pcm.string());
            const double withLogins = UploadOnce(core, path, 300);
            // The controls come back with the (scaled) timer; wait for them before the second.
            while (port.commandControlsEnabled == false)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const double sessionsOpen = withLogins < 0 ? -1 : UploadOnce(core, path, 300);
            if (withLogins < 0 || sessionsOpen < 0) {
                std::printf("not every camera confirmed the upload (%d of %d); %zu messages\n", Confirmed(core.table()),
                            Cameras, port.recordedPrompts.messages.size());
            } else {
                std::printf("upload of a 1 MiB PCM to %d cameras (scale %.2f): first upload, logging every camera "
                            "in: %.2f s wall to the last confirmation\n",
                            Cameras, scale, withLogins);
                ReportFigure("  sessions open: wall time to the last confirmation", sessionsOpen, " s", Goal::AtMost,
                             vx::batch::UploadTimerMs / 1000.0);
                std::printf("  (%.1f MB/s to the cameras together)\n", Cameras * 1.048576 / sessionsOpen);
                ran = true;
            }
            while (port.commandControlsEnabled == false)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        core.stop();
    }
    unsetenv("VEXMUND_LAB");
    daemon.stop();
    return ran;
}

} // namespace

int main(int argc, char** argv)
{
    vx::platform::SetNetGuardLoopbackOnly(true);
    setenv("VEXMUND_NET_GUARD", "loopback", 1);
    const char* scaleText = std::getenv("VEXMUND_BENCH_SCALE");
    const double scale = scaleText ? std::atof(scaleText) : 0.25;
    if (!(scale > 0 && scale <= 1)) {
        std::fprintf(stderr, "VEXMUND_BENCH_SCALE must be in (0, 1]\n");
        return 2;
    }
    const std::string scaleEnv = std::to_string(scale);
    setenv("VEXMUND_TIME_SCALE", scaleEnv.c_str(), 1);
    vx::platform::SetTimeScale(scale);
    QCoreApplication app(argc, argv);
    const fs::path work = fs::temp_directory_path() / ("vexmund-upload-bench-" + std::to_string(getpid()));
    fs::create_directories(work);
    const bool converted = ConversionBench(work);
    const bool uploaded = UploadBench(work, scale);
    fs::remove_all(work);
    return converted && uploaded ? 0 : 1;
}
