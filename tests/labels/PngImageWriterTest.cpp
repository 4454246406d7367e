/*
 * Checks WriteGreyPng by writing an 8-bit grey image whose rows are padded to a stride, then
 * reading it back. The pixels are read with libpng's simplified API, and the bit depth and colour
 * type are taken straight from the file's header bytes. A second test checks that null pixels,
 * zero width, a stride below the width, and a path in a missing directory are all refused, and
 * that the refusals leave no file behind and, for the unwritable path, an error text. Each test
 * works in a fresh scratch directory named after itself.
 */
#include "labels/PngImageWriter.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Read-back result; pixels hold one byte per pixel, rows packed without padding.
struct GreyImage {
    int width = 0;
    int height = 0;
    int colorType = -1;
    int bitDepth = 0;
    std::vector<uint8_t> pixels;
};

// Returns false when libpng cannot open the file, or when the file cannot be reopened or is
// shorter than 26 bytes. Otherwise it returns whether decoding succeeded. Bit depth and colour
// type come from bytes 24 and 25, which follow the 8-byte signature, the IHDR chunk's length and
// type, and the 4-byte width and height.
bool ReadPng(const std::string& path, GreyImage* image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return false;
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    image->colorType = (png.format & PNG_FORMAT_FLAG_COLOR) ? 1 : 0;
    // Asking for PNG_FORMAT_GRAY makes libpng convert to one byte per pixel. Row stride 0 then
    // means tightly packed rows, which PNG_IMAGE_SIZE sizes.
    png.format = PNG_FORMAT_GRAY;
    image->pixels.resize(PNG_IMAGE_SIZE(png));
    const bool ok = png_image_finish_read(&png, nullptr, image->pixels.data(), 0, nullptr) != 0;
    png_image_free(&png);

    // header fields straight from the file
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    uint8_t header[26];
    const bool headerRead = std::fread(header, 1, sizeof header, file) == sizeof header;
    std::fclose(file);
    if (!headerRead)
        return false;
    image->bitDepth = header[24];
    // Replaces the colour flag derived at 541 with the exact header value that the tests compare
    // with PNG_COLOR_TYPE_GRAY.
    image->colorType = header[25];
    return ok;
}

class PngImageWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removing and recreating the directory keeps files from earlier runs from affecting
        // checks such as the exists test in RefusesBadArgumentsAndUnwritablePaths.
        dir = std::filesystem::path(VEXMUND_BINARY_DIR) / "test-scratch" / "labels" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    std::filesystem::path dir;
};

TEST_F(PngImageWriterTest, WritesEightBitGreyRowsWithStride)
{
    const int width = 5;
    const int height = 3;
    const int stride = 8;
    // Each row has 3 padding bytes of 0xAA. Read-back rows are packed to the width, so writing
    // padding would shift every later pixel. For example, pixel (4, 2) must read 2 * 100 + 4 * 10
    // = 240.
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * height, 0xAA);  // padding must not leak
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[y * stride + x] = static_cast<uint8_t>(y * 100 + x * 10);
    const std::string path = (dir / "grey.png").string();
    std::string error;
    ASSERT_TRUE(WriteGreyPng(path, pixels.data(), width, height, stride, &error)) << error;

    GreyImage image;
    ASSERT_TRUE(ReadPng(path, &image));
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    EXPECT_EQ(image.bitDepth, 8);
    EXPECT_EQ(image.colorType, PNG_COLOR_TYPE_GRAY);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(image.pixels[y * width + x], y * 100 + x * 10) << x << "," << y;
}

TEST_F(PngImageWriterTest, RefusesBadArgumentsAndUnwritablePaths)
{
    const uint8_t pixel = 0;
    std::string error;
    EXPECT_FALSE(WriteGreyPng((dir / "a.png").string(), nullptr, 1, 1, 1, &error));
    EXPECT_FALSE(WriteGreyPng((dir / "a.png").string(), &pixel, 0, 1, 1, &error));
    EXPECT_FALSE(WriteGreyPng((dir / "a.png").string(), &pixel, 2, 1, 1, &error)) << "stride below width";
    EXPECT_FALSE(std::filesystem::exists(dir / "a.png"));
    EXPECT_FALSE(WriteGreyPng((dir / "missing" / "a.png").string(), &pixel, 1, 1, 1, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
