/*
 * Encodes a grey image as an 8-bit paletted bitmap and passes the encoder to the shared
 * file-output routine, which supplies the open file. The packed header structs are written
 * straight from memory, so the static assertions pin their layout and the host must be
 * little-endian.
 */
#include "labels/BmpImageWriter.h"

#include "labels/ImageFileOutput.h"

#include <bit>
#include <cstddef>
#include <vector>

namespace vx::labels {
namespace {

// The structures are written as they lie in memory; the format is little-endian.
static_assert(std::endian::native == std::endian::little, "the bitmap headers are written in host order");

#pragma pack(push, 1)
struct BmpFileHeader {
    uint16_t type;  // "BM"
    uint32_t fileSize;
    uint16_t reserved1;
    uint16_t reserved2;
    uint32_t pixelOffset;
};
struct BmpInfoHeader {
    uint32_t headerSize;
    int32_t width;
    int32_t height;  // positive: rows bottom-up
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t imageSize;
    int32_t xPixelsPerMetre;
    int32_t yPixelsPerMetre;
    uint32_t coloursUsed;
    uint32_t coloursImportant;
};
#pragma pack(pop)

// These sizes and offsets are the on-disk layout; any padding would shift every field a reader
// sees.
static_assert(sizeof(BmpFileHeader) == 14);
static_assert(offsetof(BmpFileHeader, fileSize) == 2);
static_assert(offsetof(BmpFileHeader, pixelOffset) == 10);
static_assert(sizeof(BmpInfoHeader) == 40);
static_assert(offsetof(BmpInfoHeader, width) == 4);
static_assert(offsetof(BmpInfoHeader, bitCount) == 14);
static_assert(offsetof(BmpInfoHeader, imageSize) == 20);
static_assert(offsetof(BmpInfoHeader, coloursImportant) == 36);

constexpr uint32_t kPaletteBytes = 256 * 4;
// 96 dots per inch.
constexpr int32_t kPixelsPerMetre = 3780;

bool EncodeBmp(FILE* file, const GreyPixels& image, std::string* error)
{
    // Rows round up to four bytes: a width of 5 gives 8 bytes, 3 of them zero padding.
    const uint32_t rowBytes = (static_cast<uint32_t>(image.width) + 3u) & ~3u;
    const uint64_t imageBytes = static_cast<uint64_t>(rowBytes) * static_cast<uint32_t>(image.height);
    const uint32_t offset = sizeof(BmpFileHeader) + sizeof(BmpInfoHeader) + kPaletteBytes;
    // The file-size field is 32 bits, so the 1078 bytes of headers and palette plus the pixels
    // must fit; the sum is checked in 64 bits before narrowing.
    if (imageBytes + offset > 0xFFFFFFFFu) {
        SetWriteError(error, "image too large for a bitmap file");
        return false;
    }
    // The pixels start right after the headers and the palette, at offset 1078.
    const BmpFileHeader fileHeader{0x4D42, static_cast<uint32_t>(offset + imageBytes), 0, 0, offset};
    const BmpInfoHeader infoHeader{sizeof(BmpInfoHeader), image.width, image.height, 1, 8, 0,
                                   static_cast<uint32_t>(imageBytes), kPixelsPerMetre, kPixelsPerMetre,
                                   256, 256};
    uint8_t palette[kPaletteBytes];
    for (uint32_t level = 0; level < 256; ++level) {
        // blue, green, red, reserved
        palette[level * 4] = palette[level * 4 + 1] = palette[level * 4 + 2] = static_cast<uint8_t>(level);
        palette[level * 4 + 3] = 0;
    }
    std::fwrite(&fileHeader, sizeof fileHeader, 1, file);
    std::fwrite(&infoHeader, sizeof infoHeader, 1, file);
    std::fwrite(palette, sizeof palette, 1, file);
    // The row buffer is zeroed once; each copy overwrites only the first width bytes, so the
    // padding stays zero for every row.
    std::vector<uint8_t> row(rowBytes, 0);
    // A positive height means bottom-up storage, so the last image row is written first.
    for (int y = image.height - 1; y >= 0; --y) {
        std::copy(image.row(y), image.row(y) + image.width, row.begin());
        if (std::fwrite(row.data(), 1, row.size(), file) != row.size()) {
            SetWriteError(error, "cannot write the file");
            return false;
        }
    }
    return true;
}

}  // namespace

bool WriteGreyBmp(const std::string& path, const uint8_t* pixels, int width, int height, int stride,
                  std::string* error)
{
    return WriteGreyThroughFile(path, {pixels, width, height, stride}, EncodeBmp, error);
}

}  // namespace vx::labels
