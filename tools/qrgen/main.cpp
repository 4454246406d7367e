// qrgen: writes the QR Code image of a text as an 8-bit grey PNG, one pixel per module with a
// light border of four modules. Defaults are those of the device QR dialog: level Q, the smallest
// version that fits, automatic mask.
#include "labels/PngImageWriter.h"
#include "labels/QrSymbolEncoder.h"
#include "labels/QrSymbolRaster.h"
#include "platform/NetGuard.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kQuietZone = 4;

void PrintUsage()
{
    std::fprintf(stderr, "usage: qrgen TEXT OUT.png [--level L|M|Q|H] [--mask N]\n");
}

int LevelFromName(const char* name)
{
    static const char kNames[] = "LMQH";
    if (std::strlen(name) != 1)
        return -1;
    const char* hit = std::strchr(kNames, name[0]);
    return hit != nullptr && *hit != '\0' ? static_cast<int>(hit - kNames) : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!vx::platform::NetGuardSettingAccepted("qrgen"))
        return 2;
    if (argc < 3) {
        PrintUsage();
        return 2;
    }
    const std::string text = argv[1];
    const std::string outPath = argv[2];
    int level = CQrSymbolEncoder::LevelQ;
    int mask = -1;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--level") == 0 && i + 1 < argc) {
            level = LevelFromName(argv[++i]);
            if (level < 0) {
                std::fprintf(stderr, "qrgen: level must be L, M, Q or H\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--mask") == 0 && i + 1 < argc) {
            const char* value = argv[++i];
            if (std::strlen(value) != 1 || value[0] < '0' || value[0] > '7') {
                std::fprintf(stderr, "qrgen: mask must be 0 to 7\n");
                return 2;
            }
            mask = value[0] - '0';
        } else {
            PrintUsage();
            return 2;
        }
    }

    auto encoder = std::make_unique<CQrSymbolEncoder>();
    if (text.empty()) {
        std::fprintf(stderr, "qrgen: the text is empty\n");
        return 1;
    }
    if (!encoder->Encode(level, 0, 1, mask, text.data(), static_cast<int>(text.size()))) {
        std::fprintf(stderr, "qrgen: the text does not fit in a QR Code symbol\n");
        return 1;
    }

    const int side = QrRasterSide(*encoder, kQuietZone, 1);
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side);
    RenderQrRaster(*encoder, kQuietZone, 1, pixels.data(), side);
    std::string error;
    if (!WriteGreyPng(outPath, pixels.data(), side, side, side, &error)) {
        std::fprintf(stderr, "qrgen: %s: %s\n", outPath.c_str(), error.c_str());
        return 1;
    }
    std::printf("version %d mask %d\n", encoder->Version(), encoder->Mask());
    return 0;
}
