// Checking a package is one CRC pass over a file the kernel already holds. Measured on a
// 256 MiB package whose image covers most of the file, from the page cache, each figure the
// median of 5 rounds taken in turn:
//  - FmwOpenFile (file CRC and image CRCs) against reading the same file into a 1 MiB buffer
//    with read() in 1 MiB blocks (no CRC); target: at most 1.5;
//  - FmwOpenFile against one zlib crc32 pass over the same bytes in memory; target: at most
//    0.5;
//  - for comparison, the payload check taking the payload in by reads instead of through the
//    mapping (the other way FmwFileSource can read);
//  - the peak memory FmwOpenFile adds, on the large package, a 16 MiB one and a 1 MiB one;
//    target: the large package's no more than the 16 MiB one's and at most one mapping window
//    (independent of the package size).
#include "bench/BenchReport.h"
#include "firmware/FmwFileSource.h"
#include "firmware/FmwLayout.h"
#include "firmware/FmwLog.h"
#include "firmware/FmwMappedRange.h"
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

#include <fcntl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Rounds = 5;
constexpr size_t ReadBlock = 1u << 20;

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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The reference: the file read into one 1 MiB buffer, block after block, nothing else done.
double timeRead(const std::string& path, std::vector<uint8_t>& buffer)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const auto start = Clock::now();
    ssize_t got = 0;
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
    }
    const double seconds = secondsSince(start);
    ::close(fd);
    return got == 0 ? seconds : -1;
}

// The payload check alone, taking the payload in by reads rather than through the mapping.
double timeCheckByReads(const std::string& path, int& error)
{
    const vx::firmware::FmwScopedLogSink quiet(vx::firmware::FmwDiscardLog, nullptr);
    vx::firmware::FmwFileSource source;
    vx::firmware::stHdrFa fixedArea{};
    error = -1;
    if (!source.open(path.c_str()) || !source.read(0, &fixedArea, sizeof fixedArea))
        return -1;
    source.setPayloadReading(vx::firmware::FmwFileSource::Payload::Read);
    const auto start = Clock::now();
    error = source.checkPayload(fixedArea, nullptr);
    return secondsSince(start);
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
    const std::string medium = (folder / "medium.bin").string();
    const std::string small = (folder / "small.bin").string();
    if (!writePackage(large, 256u << 20) || !writePackage(medium, 16u << 20) || !writePackage(small, 1u << 20)) {
        std::fprintf(stderr, "cannot write the packages in %s\n", folder.c_str());
        return 1;
    }

    std::vector<uint8_t> bytes;
    {
        std::ifstream in(large, std::ios::binary); // also brings the file into the page cache
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::vector<uint8_t> readBuffer(ReadBlock);
    std::vector<double> readTimes, zlibTimes, openTimes, byReadsTimes;
    for (int round = 0; round < Rounds; ++round) {
        readTimes.push_back(timeRead(large, readBuffer));
        auto start = Clock::now();
        volatile uLong crc = crc32(0, bytes.data(), static_cast<uInt>(bytes.size()));
        (void)crc;
        zlibTimes.push_back(secondsSince(start));
        int error = -1;
        openTimes.push_back(timeOpen(large, error));
        int readsError = -1;
        byReadsTimes.push_back(timeCheckByReads(large, readsError));
        if (readTimes.back() < 0 || error != FMW_OK || readsError != FMW_OK) {
            std::fprintf(stderr, "reading or opening the package failed: %d %d\n", error, readsError);
            return 1;
        }
    }
    bytes.clear();
    bytes.shrink_to_fit();
    const double read = median(readTimes);
    const double zlib = median(zlibTimes);
    const double open = median(openTimes);
    const double byReads = median(byReadsTimes);
    const auto rate = [](double seconds) { return (256u << 20) / seconds / 1e9; };
    std::printf("package 256 MiB from the page cache, median of %d rounds\n", Rounds);
    std::printf("read() in 1 MiB blocks, no CRC:    %.1f ms (%.2f GB/s)\n", read * 1e3, rate(read));
    std::printf("zlib crc32, one pass in memory:    %.1f ms (%.2f GB/s)\n", zlib * 1e3, rate(zlib));
    std::printf("FmwOpenFile (mapped), all CRCs:    %.1f ms (%.2f GB/s of file)\n", open * 1e3, rate(open));
    std::printf("payload check by reads instead:    %.1f ms (%.2f GB/s of file), %.2f of read()\n", byReads * 1e3,
                rate(byReads), byReads / read);
    vx::bench::ReportFigure("ratio FmwOpenFile / read() of the file", open / read, "", vx::bench::Goal::AtMost, 1.5);
    vx::bench::ReportFigure("ratio FmwOpenFile / zlib", open / zlib, "", vx::bench::Goal::AtMost, 0.5);

    // Page-granular and a little noisy (tens of KiB): the smallest of three runs each.
    long peaks[3] = {-1, -1, -1};
    const std::string* paths[3] = {&large, &medium, &small};
    for (int run = 0; run < 3; ++run)
        for (int i = 0; i < 3; ++i) {
            const long kib = peakOfOpenInFreshProcessKiB(*paths[i]);
            peaks[i] = run == 0 ? kib : std::min(peaks[i], kib);
        }
    const long windowKiB = static_cast<long>(vx::firmware::MappedWindowSize / 1024);
    const bool independent = peaks[0] >= 0 && peaks[1] >= 0 && peaks[0] < peaks[1] + 256 && peaks[0] <= windowKiB + 512;
    std::printf("peak memory added by FmwOpenFile: 256 MiB package %ld KiB, 16 MiB package %ld KiB, 1 MiB package %ld "
                "KiB (mapping window %ld KiB)\n",
                peaks[0], peaks[1], peaks[2], windowKiB);
    vx::bench::ReportCheck("peak memory of FmwOpenFile independent of the package size", independent,
                           "the 256 MiB package's within 256 KiB of the 16 MiB package's, at most one mapping window "
                           "+ 512 KiB");
    std::filesystem::remove_all(folder);
    return 0;
}
