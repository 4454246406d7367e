// The audio conversion reads whatever file the user picked: any bytes must end in a clean
// success or failure, in bounded time, with an output no larger than the cap it was given.
#include "batch/AudioToPcm.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace {

constexpr uint64_t OutputCap = uint64_t{4} << 20;

// A memory file system where there is one: a finished conversion is synced to disk (the atomic
// file write), and thousands of syncs would measure the disk instead of the parse.
std::filesystem::path ScratchRoot()
{
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

void RemoveWorkDirectory();

const std::filesystem::path& WorkDirectory()
{
    // Never destroyed, so that the removal at exit still finds it.
    static const std::filesystem::path& dir = *new std::filesystem::path([] {
        std::filesystem::path path = ScratchRoot() / ("fuzz_audio_to_pcm." + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        av_log_set_level(AV_LOG_QUIET);
        std::atexit(RemoveWorkDirectory);
        return path;
    }());
    return dir;
}

void RemoveWorkDirectory()
{
    std::error_code ec;
    std::filesystem::remove_all(WorkDirectory(), ec);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::filesystem::path in = WorkDirectory() / "input.mp3";
    const std::filesystem::path out = WorkDirectory() / "input.pcm";
    if (std::FILE* file = std::fopen(in.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        return 0;
    }
    std::string message;
    const int result = vx::batch::ConvertAudioToPcm(in, out, 1, 16, 8000, message, OutputCap);
    std::error_code ec;
    const bool exists = std::filesystem::exists(out, ec);
    const uintmax_t written = exists ? std::filesystem::file_size(out, ec) : 0;
    // Success leaves whole 16-bit samples within the cap; failure leaves nothing and says why.
    if ((result == 0 && (!exists || written == 0 || written > OutputCap || written % 2 != 0)) ||
        (result != 0 && (exists || message.empty())) ||
        std::filesystem::exists(out.string() + ".part", ec))
        std::abort();
    std::filesystem::remove(out, ec);
    return 0;
}
