// qrgen: writes the QR Code image of a text as an 8-bit grey PNG, one pixel per module with a
// light border of four modules. Defaults are those of the device QR dialog: level Q, the smallest
// version that fits, automatic mask.
//
// Device mode (--link) makes what the device QR dialog makes for a camera: the link text, the
// shown image (turned a quarter turn) and, with --save, the saved copy with its caption in the
// format the dialog would choose for that path.
#include "labels/DeviceQrImage.h"
#include "labels/DeviceQrLinks.h"
#include "labels/GreyImageFile.h"
#include "labels/PngImageWriter.h"
#include "labels/SavedQrImage.h"
#include "platform/CodePage.h"
#include "labels/QrSymbolEncoder.h"
#include "labels/QrSymbolRaster.h"
#include "platform/NetGuard.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kQuietZone = 4;

void PrintUsage()
{
    std::fprintf(stderr,
                 "usage: qrgen TEXT OUT.png [--level L|M|Q|H] [--mask N]\n"
                 "       qrgen --link CLOUDID PASSWORD OUT.png [--save PATH]\n");
}

bool WritePngOrSay(const std::string& path, const vx::labels::GreyImage& image)
{
    std::string error;
    if (WriteGreyPng(path, image.pixels.data(), image.width, image.height, image.width, &error))
        return true;
    std::fprintf(stderr, "qrgen: %s: %s\n", path.c_str(), error.c_str());
    return false;
}

// The saved copy needs fonts, so a (window-less) Gui application exists while it is drawn.
int WriteSavedCopy(const std::string& path, const vx::labels::GreyImage& image, const std::string& cloudId)
{
    using namespace vx::labels;
    const ImageFileFormat format = ChooseImageFileFormat(path);
    if (format == ImageFileFormat::None) {
        std::fprintf(stderr,
                     "qrgen: %s names none of bmp, gif, jpg, png, tif (case-sensitive): the dialog writes "
                     "nothing, nothing written\n",
                     path.c_str());
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "qrgen";
    static char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    const GreyImage saved = MakeSavedQrImage(image, CloudIdCaption(cloudId));
    std::string error;
    if (WriteGreyImageFile(path, format, saved, &error) != SaveImageResult::Written) {
        std::fprintf(stderr, "qrgen: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    std::printf("saved %s as %s\n", path.c_str(), ImageFileFormatName(format));
    return 0;
}

// qrgen --link CLOUDID PASSWORD OUT.png [--save PATH]. The texts arrive in UTF-8 and are taken
// into the ANSI code page, as the device record holds them.
int RunLinkMode(int argc, char** argv)
{
    using namespace vx::labels;
    if (argc != 5 && !(argc == 7 && std::strcmp(argv[5], "--save") == 0)) {
        PrintUsage();
        return 2;
    }
    const std::string cloudId = vx::platform::Utf8ToAnsi(argv[2]);
    const std::string password = vx::platform::Utf8ToAnsi(argv[3]);
    if (cloudId.empty()) {
        std::fprintf(stderr, "qrgen: the cloud ID is empty: the dialog shows no code for such a camera\n");
        return 1;
    }
    const std::string text = DeviceDialogQrText(cloudId, password);
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    const GreyImage image = MakeDeviceQrImage(text);
    if (image.empty()) {
        std::fprintf(stderr, "qrgen: the link does not fit in a QR Code symbol\n");
        return 1;
    }
    if (!WritePngOrSay(argv[4], image))
        return 1;
    return argc == 7 ? WriteSavedCopy(argv[6], image, cloudId) : 0;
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
    if (argc >= 2 && std::strcmp(argv[1], "--link") == 0)
        return RunLinkMode(argc, argv);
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
