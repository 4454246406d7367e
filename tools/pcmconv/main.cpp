// pcmconv: converts an audio file (an MP3 prompt) into raw PCM samples without a header, the
// way the file upload does before it sends an MP3 to the cameras. Defaults are the cameras'
// format: one channel, 16 bits, 8000 samples per second.
//
// Exit status: 0 converted, 1 the conversion failed (its message on standard error), 2 usage.
#include "batch/AudioToPcm.h"
#include "platform/NetGuard.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void PrintUsage()
{
    std::fprintf(stderr, "usage: pcmconv IN OUT [--channels N] [--bits B] [--rate R]\n"
                         "  N: 1 mono (default), else stereo; B: 16 (default) or 32; R: 1..768000, default 8000\n");
}

// A whole decimal number within [low, high].
bool ParseNumber(const char* text, long low, long high, int& value)
{
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed < low || parsed > high)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (!vx::platform::NetGuardSettingAccepted("pcmconv"))
        return 2;
    std::vector<std::string> paths;
    int channels = vx::batch::PcmChannels;
    int bits = vx::batch::PcmBits;
    int rate = vx::batch::PcmRate;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        int* target = nullptr;
        long low = 1, high = 768000;
        if (std::strcmp(arg, "--channels") == 0) {
            target = &channels;
            high = 2;
        } else if (std::strcmp(arg, "--bits") == 0) {
            target = &bits;
            high = 32;
        } else if (std::strcmp(arg, "--rate") == 0) {
            target = &rate;
        } else if (std::strncmp(arg, "--", 2) == 0 && arg[2] != '\0') {
            PrintUsage();
            return 2;
        } else {
            paths.emplace_back(arg);
            continue;
        }
        if (i + 1 >= argc || !ParseNumber(argv[++i], low, high, *target) ||
            (target == &bits && bits != 16 && bits != 32)) {
            PrintUsage();
            return 2;
        }
    }
    if (paths.size() != 2) {
        PrintUsage();
        return 2;
    }
    return vx::batch::ConvertAudioToPcm(paths[0], paths[1], channels, bits, rate) == 0 ? 0 : 1;
}
