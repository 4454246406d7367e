// Checking a package is CRC work. Measured on a 256 MiB package whose image covers most of
// the file, read from the page cache:
//  - FmwOpenFile (file CRC and image CRCs) against one zlib crc32 pass over the same bytes in
//    memory; target: at most 0.5;
//  - the peak memory FmwOpenFile adds, on the large package and on a 1 MiB one; target: the
//    same for both (independent of the package size).
#include "bench/BenchReport.h"
#include "firmware/FmwLog.h"
#include "firmware/FmwPackage.h"
#include "firmware/FmwPackageWriter.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Rounds = 7;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::char_traits<char>::length(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::atol(line.c_str() + length);
    return -1;
}

// Lets VmHWM measure from now on (Linux: "5" resets the peak to the current size).
bool resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

bool writePackage(const std::string& path, uint32_t totalSize)
{
    vx::firmware::FmwPackageWriter writer;
    writer.setType(3);
    writer.addText(1, "vexmund");
    writer.addText(4, "IPC_XM530_V1.2.3.4_X");
    writer.addText(16, "rootfs");
    writer.addText(17, "web");
    std::vector<uint8_t> web(4096, 7);
    std::vector<uint8_t> rootfs(totalSize - 4096 - 1024);
    uint32_t x = 12345;
    for (auto& b : rootfs) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    writer.addImage(1, std::move(rootfs));
    writer.addImage(2, std::move(web));
    std::string error;
    return writer.writeFile(path, error);
}

double timeOpen(const std::string& path, int& error)
{
    // The library's check log would drown the figures.
    const vx::firmware::FmwScopedLogSink quiet(vx::firmware::FmwDiscardLog, nullptr);
    const auto start = Clock::now();
    FmwPackage* package = FmwOpenFile(path.c_str(), &error);
    const double seconds = secondsSince(start);
    FmwClose(package);
    return seconds;
}

// In this process: the peak resident size FmwOpenFile adds.
long peakOfOpenKiB(const std::string& path)
{
    if (!resetPeak())
        return -1;
    const long before = statusKiB("VmRSS:");
    int error = 0;
    timeOpen(path, error);
    return error == FMW_OK ? statusKiB("VmHWM:") - before : -1;
}

// Measured in a fresh process, so that no memory freed earlier (the packages built here)
// can be reused unseen.
long peakOfOpenInFreshProcessKiB(const std::string& path)
{
    const std::string command = "/proc/" + std::to_string(::getpid()) + "/exe --peak " + path;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    long kib = -1;
    if (std::fscanf(pipe, "%ld", &kib) != 1)
        kib = -1;
    ::pclose(pipe);
    return kib;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--peak") {
        std::printf("%ld\n", peakOfOpenKiB(argv[2]));
        return 0;
    }

    const auto folder = std::filesystem::path(VEXMUND_BINARY_DIR) / "bench" / "firmware-work";
    std::filesystem::create_directories(folder);
    const std::string large = (folder / "large.bin").string();
    const std::string small = (folder / "small.bin").string();
    if (!writePackage(large, 256u << 20) || !writePackage(small, 1u << 20)) {
        std::fprintf(stderr, "cannot write the packages in %s\n", folder.c_str());
        return 1;
    }

    std::vector<uint8_t> bytes;
    {
        std::ifstream in(large, std::ios::binary); // also brings the file into the page cache
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::vector<double> zlibTimes, openTimes, ratios;
    for (int round = 0; round < Rounds; ++round) {
        auto start = Clock::now();
        volatile uLong crc = crc32(0, bytes.data(), static_cast<uInt>(bytes.size()));
        (void)crc;
        zlibTimes.push_back(secondsSince(start));
        int error = -1;
        openTimes.push_back(timeOpen(large, error));
        if (error != FMW_OK) {
            std::fprintf(stderr, "FmwOpenFile failed: %d\n", error);
            return 1;
        }
        ratios.push_back(openTimes.back() / zlibTimes.back());
    }
    bytes.clear();
    bytes.shrink_to_fit();
    std::sort(ratios.begin(), ratios.end());
    const double bestZlib = *std::min_element(zlibTimes.begin(), zlibTimes.end());
    const double bestOpen = *std::min_element(openTimes.begin(), openTimes.end());
    const double medianRatio = ratios[ratios.size() / 2];
    std::printf("package 256 MiB, %d rounds\n", Rounds);
    std::printf("zlib crc32, one pass in memory:  best %.1f ms (%.2f GB/s)\n", bestZlib * 1e3,
                (256u << 20) / bestZlib / 1e9);
    std::printf("FmwOpenFile, file and images:    best %.1f ms (%.2f GB/s of file)\n", bestOpen * 1e3,
                (256u << 20) / bestOpen / 1e9);
    std::printf("ratio FmwOpenFile / zlib:        best-of %.3f\n", bestOpen / bestZlib);
    vx::bench::ReportFigure("ratio FmwOpenFile / zlib, median", medianRatio, "", vx::bench::Goal::AtMost, 0.5);

    // Page-granular and a little noisy (tens of KiB): the smallest of three runs each.
    long peakLarge = -1, peakSmall = -1;
    for (int run = 0; run < 3; ++run) {
        const long large_ = peakOfOpenInFreshProcessKiB(large);
        const long small_ = peakOfOpenInFreshProcessKiB(small);
        peakLarge = run == 0 ? large_ : std::min(peakLarge, large_);
        peakSmall = run == 0 ? small_ : std::min(peakSmall, small_);
    }
    const bool independent = peakLarge >= 0 && peakSmall >= 0 && peakLarge < peakSmall + 256;
    std::printf("peak memory added by FmwOpenFile: 256 MiB package %ld KiB, 1 MiB package %ld KiB\n", peakLarge,
                peakSmall);
    vx::bench::ReportCheck("peak memory of FmwOpenFile independent of the package size", independent,
                           "within 256 KiB of the 1 MiB package's");
    std::filesystem::remove_all(folder);
    return 0;
}
