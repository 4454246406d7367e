// The device QR image, its saved formats and the format choice by path.
#include "QrTestSupport.h"

#include "labels/DeviceQrImage.h"
#include "labels/DeviceQrLinks.h"
#include "labels/GreyImageFile.h"
#include "labels/ImageFileFormat.h"
#include "labels/QrSymbolEncoder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include <tiffio.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

using namespace vx::labels;

namespace {

// Reads the whole file into a byte vector. A file that cannot be opened yields an empty vector, so
// later size checks fail instead of reading garbage.
std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Assembles a little-endian 32-bit value from four bytes starting at `at`, which the caller must
// keep within the vector. The top byte is widened to uint32_t first because a byte of 0x80 or more
// shifted by 24 would overflow the int it is promoted to. For example, 36 04 00 00 gives 0x436 =
// 1078.
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// A small image whose every pixel differs from its neighbours, odd width so rows need padding.
GreyImage Pattern(int width, int height)
{
    // Level (x*7 + y*31) & 0xFF: (1,1) is 38, and horizontal neighbours differ by 7, vertical ones
    // by 31. A swapped, flipped or shifted row therefore shows up as a mismatch.
    GreyImage image = MakeWhiteImage(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.at(x, y) = static_cast<uint8_t>((x * 7 + y * 31) & 0xFF);
    return image;
}

// Reads a grey image with libtiff (Qt has no TIFF reader here).
GreyImage ReadTiff(const std::string& path)
{
    GreyImage image;
    // Returns an empty image when the file cannot be opened or is not 8-bit single-sample; the
    // callers' width and height assertions then fail.
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (tiff == nullptr)
        return image;
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (bits == 8 && samples == 1) {
        image = MakeWhiteImage(static_cast<int>(width), static_cast<int>(height));
        for (uint32_t y = 0; y < height; ++y)
            TIFFReadScanline(tiff, &image.at(0, static_cast<int>(y)), y, 0);
    }
    TIFFClose(tiff);
    return image;
}

// Reads the file back with an independent reader, as grey levels.
GreyImage ReadBack(const std::string& path, ImageFileFormat format)
{
    if (format == ImageFileFormat::Tiff)
        return ReadTiff(path);
    QImageReader reader(QString::fromStdString(path));
    // The file is decoded by what its bytes are, not by its extension.
    reader.setDecideFormatFromContent(true);
    // Palette, RGB and grey files all become one byte per pixel here. A failed read gives a null
    // image of width 0, which the size checks catch.
    const QImage grey = reader.read().convertToFormat(QImage::Format_Grayscale8);
    GreyImage image = MakeWhiteImage(grey.width(), grey.height());
    for (int y = 0; y < grey.height(); ++y)
        std::copy_n(grey.constScanLine(y), grey.width(), &image.at(0, y));
    return image;
}

}  // namespace

// The chooser finds bmp, gif, jpg, png, tif anywhere in the path, in that order, case-sensitively,
// and ignores a match at index 0. So "/tmp/pngs/qr.tif" is Png and "bmp.png" is Png. "tiff"
// matches through "tif", while "jpeg" contains no "jpg" and gives None.
TEST(ImageFileFormat, CaseSensitiveSearchOfTheWholePath)
{
    struct Case {
        const char* path;
        ImageFileFormat format;
    } cases[] = {
        {"/tmp/qr.bmp", ImageFileFormat::Bmp},
        {"/tmp/qr.gif", ImageFileFormat::Gif},
        {"/tmp/qr.jpg", ImageFileFormat::Jpeg},
        {"/tmp/qr.png", ImageFileFormat::Png},
        {"/tmp/qr.tif", ImageFileFormat::Tiff},
        {"/tmp/qr.tiff", ImageFileFormat::Tiff},
        {"/tmp/qr.PNG", ImageFileFormat::None},
        {"/tmp/qr.jpeg", ImageFileFormat::None},
        {"/tmp/qr", ImageFileFormat::None},
        {"", ImageFileFormat::None},
        {"/home/bmp/qr.png", ImageFileFormat::Bmp},   // a folder decides: bmp is searched first
        {"/png/gif/qr.jpg", ImageFileFormat::Gif},    // gif before jpg before png
        {"/tmp/pngs/qr.tif", ImageFileFormat::Png},
        {"bmp.png", ImageFileFormat::Png},            // a name at the first character does not count
        {"xbmp", ImageFileFormat::Bmp},
        {"/二维码/云ID.jpg", ImageFileFormat::Jpeg},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseImageFileFormat(c.path), c.format) << c.path;
}

TEST(DeviceQrImage, QuarterTurnWithBorder)
{
    // The same text is encoded here at level Q as the reference symbol that the image's modules
    // are compared with.
    const std::string text = DeviceDialogQrText("QV8K2M5T7R", "739105");
    auto encoder = std::make_unique<CQrSymbolEncoder>();
    ASSERT_TRUE(encoder->Encode(CQrSymbolEncoder::LevelQ, 0, 1, -1, text.data(), static_cast<int>(text.size())));
    const GreyImage image = MakeDeviceQrImage(text);
    const int n = encoder->SymbolSize();
    // A 4-module white border on each side: a 25-module symbol gives a 33 x 33 image.
    ASSERT_EQ(image.width, n + 8);
    ASSERT_EQ(image.height, n + 8);
    for (int row = 0; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
            // column 4 + y, row 4 + x counted from the bottom
            const int x = image.height - 1 - row - 4;
            const int y = column - 4;
            const bool inside = x >= 0 && x < n && y >= 0 && y < n;
            ASSERT_EQ(image.at(column, row), inside ? encoder->Module(x, y) : 255) << column << "," << row;
        }
    }
    // The corner without a finder pattern is the top right after the turn.
    EXPECT_EQ(image.at(4, 4), 0);
    // The three dark corners are the finder patterns, now at the top left, bottom left and bottom
    // right.
    EXPECT_EQ(image.at(4, image.height - 5), 0);
    EXPECT_EQ(image.at(image.width - 5, image.height - 5), 0);
    EXPECT_EQ(image.at(image.width - 5, 4), 255);
}

TEST(DeviceQrImage, NothingForEmptyOrOversizedText)
{
    EXPECT_TRUE(MakeDeviceQrImage("").empty());
    // 3000 bytes is more than a QR symbol holds in byte mode at any level, so no symbol and no
    // image.
    EXPECT_TRUE(MakeDeviceQrImage(std::string(3000, 'x')).empty());
    EXPECT_TRUE(MakeDeviceQrImage(std::string(100000, 'x')).empty());
}

TEST(GreyImage, NearestNeighbourAndRed)
{
    GreyImage source = MakeWhiteImage(3, 3);
    source.at(1, 0) = 0;
    source.at(2, 2) = 7;
    // Source column is x * 3 / 256: 85 gives 0, 86 gives 1, and 171 gives 513 / 256 = 2. Rows map
    // the same way, so (170, 85) comes from source (1, 0) and (170, 86) from (1, 1).
    const GreyImage scaled = ScaleNearest(source, 256);
    ASSERT_EQ(scaled.width, 256);
    // x * 3 / 256: 0..85 from column 0, 86..170 from column 1, 171..255 from column 2
    EXPECT_EQ(scaled.at(85, 0), 255);
    EXPECT_EQ(scaled.at(86, 0), 0);
    EXPECT_EQ(scaled.at(170, 85), 0);
    EXPECT_EQ(scaled.at(170, 86), 255);
    EXPECT_EQ(scaled.at(171, 171), 7);
    EXPECT_TRUE(ScaleNearest(GreyImage{}, 256).empty());
    // Pure red becomes 85, a third of 255, while a grey keeps its level.
    EXPECT_EQ(NearestGreyLevel(255, 0, 0), 85);
    EXPECT_EQ(NearestGreyLevel(10, 10, 10), 10);
}

class ImageWriterTest : public ::testing::TestWithParam<ImageFileFormat> {};

TEST_P(ImageWriterTest, ReadBackByAnIndependentReader)
{
    const std::string dir = QrTestSupport::MakeScratchDirectory();
    // Width 37 is not a multiple of 4, so BMP rows need padding and a row-stride slip would show.
    const GreyImage image = Pattern(37, 13);
    const std::string path = dir + "/image." + ImageFileFormatName(GetParam());
    std::string error;
    ASSERT_EQ(WriteGreyImageFile(path, GetParam(), image, &error), SaveImageResult::Written) << error;
    const GreyImage back = ReadBack(path, GetParam());
    ASSERT_EQ(back.width, image.width);
    ASSERT_EQ(back.height, image.height);
    // JPEG is lossy; every other format returns the levels exactly.
    const int tolerance = GetParam() == ImageFileFormat::Jpeg ? 40 : 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            ASSERT_NEAR(back.at(x, y), image.at(x, y), tolerance) << x << "," << y;
}

TEST_P(ImageWriterTest, SavedQrCodeDecodes)
{
    // Skipped rather than failed when the zbarimg decoder is absent.
    if (!QrTestSupport::ZbarAvailable())
        GTEST_SKIP() << "zbarimg is not installed";
    const std::string dir = QrTestSupport::MakeScratchDirectory();
    // A password with both quote characters, so the decoded text must come back byte for byte.
    const std::string text = DeviceDialogQrText("QV8K2M5T7R", "p\"w'");
    // Scaled to 256 pixels so each module is several pixels wide for the decoder.
    const GreyImage image = ScaleNearest(MakeDeviceQrImage(text), 256);
    const std::string path = dir + "/qr." + ImageFileFormatName(GetParam());
    ASSERT_EQ(WriteGreyImageFile(path, GetParam(), image), SaveImageResult::Written);
    EXPECT_EQ(QrTestSupport::DecodeFileWithZbar(path), text);
}

TEST_P(ImageWriterTest, UnwritablePlacesFailAndLeaveNothing)
{
    const std::string dir = QrTestSupport::MakeScratchDirectory();
    const GreyImage image = Pattern(8, 8);
    std::ofstream(dir + "/plain-file") << "x";
    // A path under missing folders, one under a regular file, and the scratch folder itself as a
    // file name.
    const std::string paths[] = {dir + "/missing/folder/qr.img", dir + "/plain-file/qr.img", dir};
    for (const std::string& path : paths) {
        std::string error;
        EXPECT_EQ(WriteGreyImageFile(path, GetParam(), image, &error), SaveImageResult::Failed) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
    // The writer must not create the missing folders on the way to failing.
    EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));
    // An empty image fails without leaving a file behind.
    EXPECT_EQ(WriteGreyImageFile(dir + "/empty.img", GetParam(), GreyImage{}), SaveImageResult::Failed);
    EXPECT_FALSE(std::filesystem::exists(dir + "/empty.img"));
}

// Test names take the format's name, which is also the extension used in the file paths.
INSTANTIATE_TEST_SUITE_P(Formats, ImageWriterTest,
                         ::testing::Values(ImageFileFormat::Bmp, ImageFileFormat::Gif, ImageFileFormat::Jpeg,
                                           ImageFileFormat::Png, ImageFileFormat::Tiff),
                         [](const auto& format) { return std::string(ImageFileFormatName(format.param)); });

// Each written file starts with the signature docs/labels.md names for its format (GIF89a
// for GIF, which giflib would otherwise write as GIF87a).
TEST(ImageFileSignatures, EachFormatStartsWithItsDocumentedSignature)
{
    const std::string dir = QrTestSupport::MakeScratchDirectory();
    const struct {
        ImageFileFormat format;
        // Kept as std::string with explicit lengths so TIFF's zero byte survives; a char pointer
        // would end at it.
        std::string signature;
    } cases[] = {
        {ImageFileFormat::Bmp, "BM"},
        {ImageFileFormat::Gif, "GIF89a"},
        {ImageFileFormat::Jpeg, "\xFF\xD8\xFF"},
        {ImageFileFormat::Png, std::string("\x89PNG\r\n\x1A\n", 8)},
        {ImageFileFormat::Tiff, std::string("II*\0", 4)},
    };
    for (const auto& c : cases) {
        const std::string path = dir + "/signature." + ImageFileFormatName(c.format);
        ASSERT_EQ(WriteGreyImageFile(path, c.format, Pattern(9, 5)), SaveImageResult::Written) << path;
        std::ifstream in(path, std::ios::binary);
        // A file shorter than the signature leaves zeros in head, so the comparison fails.
        std::string head(c.signature.size(), '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        EXPECT_EQ(head, c.signature) << ImageFileFormatName(c.format);
    }
}

TEST(BmpImageWriter, PaletteBottomUpRowsAndPadding)
{
    const std::string dir = QrTestSupport::MakeScratchDirectory();
    const GreyImage image = Pattern(5, 3);  // rows of 5 bytes padded to 8
    const std::string path = dir + "/p.bmp";
    ASSERT_EQ(WriteGreyImageFile(path, ImageFileFormat::Bmp, image), SaveImageResult::Written);
    const std::vector<uint8_t> bytes = FileBytes(path);
    // A 14-byte file header, a 40-byte info header, a 256-entry palette of 4 bytes each (1024),
    // then 3 rows of 8: 1102 bytes.
    ASSERT_EQ(bytes.size(), 14u + 40u + 1024u + 3u * 8u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    // The header offsets checked are 2 for the file size, 10 for the start of the pixels (1078),
    // 18 for the width, 22 for the height and 28 for the bit count.
    EXPECT_EQ(Le32(bytes, 2), bytes.size());
    EXPECT_EQ(Le32(bytes, 10), 14u + 40u + 1024u);
    EXPECT_EQ(Le32(bytes, 18), 5u);
    EXPECT_EQ(Le32(bytes, 22), 3u);           // positive height: bottom-up
    EXPECT_EQ(bytes[28], 8);                  // bits per pixel
    for (uint32_t level : {0u, 85u, 255u}) {  // palette entry n is grey n
        // Palette entry n sits at 54 + 4n in blue, green, red order; all three bytes equal n, and
        // the fourth byte is not checked.
        EXPECT_EQ(bytes[54 + level * 4], level);
        EXPECT_EQ(bytes[54 + level * 4 + 1], level);
        EXPECT_EQ(bytes[54 + level * 4 + 2], level);
    }
    const size_t pixels = 14 + 40 + 1024;
    for (int storedRow = 0; storedRow < 3; ++storedRow) {
        // Bottom-up: stored row 0 is the image's last row.
        const int imageRow = 2 - storedRow;
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(bytes[pixels + storedRow * 8 + x], image.at(x, imageRow));
        for (int pad = 5; pad < 8; ++pad)
            EXPECT_EQ(bytes[pixels + storedRow * 8 + pad], 0);
    }
}

TEST(GreyImageFile, NoFormatWritesNothing)
{
    const std::string dir = QrTestSupport::MakeScratchDirectory();
    // Upper-case "PNG" matches no format, so the writer reports NoFormat and creates no file.
    const std::string path = dir + "/qr.PNG";
    EXPECT_EQ(WriteGreyImageFile(path, ChooseImageFileFormat(path), Pattern(4, 4)), SaveImageResult::NoFormat);
    EXPECT_FALSE(std::filesystem::exists(path));
}
