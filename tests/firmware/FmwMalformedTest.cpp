// Packages whose sizes, counts and offsets do not hold together. Each is refused with its
// code from the file and from a memory block of exactly its size (the sanitizer builds turn
// any read beyond the block into a failure), and with the file's code when it arrives over a
// connection (the streamed check, fed byte by byte, in odd pieces and whole).
#include "firmware/FmwLayout.h"
#include "firmware/FmwPackage.h"
#include "tests/firmware/FmwTestPackages.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

using namespace vx::firmware;
using namespace vx::firmware::test;

namespace {

// The sample: 5 texts, header 355 bytes, images of 3000, 5000 and 700 bytes, 9055 in all.
constexpr uint32_t SampleTexts = 5;
// The fixed area and the marks of five texts end at 248 + 12 * 5 = 308; the texts then run to 355,
// where the images begin (355 + 3000 + 5000 + 700 = 9055).
constexpr uint32_t SampleHeader = 355;

// fromFile is also the expected code of the streamed check; fromMemory differs from it only where
// a block behaves unlike a file.
struct MalformedCase {
    const char* name;
    std::function<void(Bytes&)> damage;
    bool reseal; // recompute the CRCs afterwards, so the fault itself is what is found
    int fromFile;
    int fromMemory;
};

void setField(Bytes& b, size_t offset, uint32_t value)
{
    WriteField(b, offset, value);
}

// Byte offsets of fields in the fixed area, in one mark entry and in one image entry; MarkField
// and ImageField place them at entry i.
const size_t VaNums = offsetof(stHdrFa, va_nums);
const size_t HeaderSize = offsetof(stHdrFa, header_size);
const size_t FmwSize = offsetof(stHdrFa, fmw_size);
const size_t ImgNums = offsetof(stHdrFa, img_nums);
const size_t MarkStart = offsetof(va_mark, start);
const size_t MarkSizeField = offsetof(va_mark, size);
const size_t ImageOffset = offsetof(FmwImageEntry, offset);
const size_t ImageSize = offsetof(FmwImageEntry, size);

// Worked numbers for the sample of 9055 bytes: "va_nums beyond the file" sets (9055 - 248) / 12 +
// 1 = 734 marks, which would need 248 + 8808 = 9056 bytes. 0x15555556 * 12 = 0x100000008 wraps to
// 8 in 32 bits. An image offset of 0xFFFFFF00 plus its 3000 bytes wraps past 2^32. Setting the
// third image's size to 701 makes it end at 9056.
const MalformedCase malformedCases[] = {
    // The variable-area count.
    {"va_nums beyond the file", [](Bytes& b) { setField(b, VaNums, static_cast<uint32_t>((b.size() - 248) / 12 + 1)); },
     true, FMW_ERR_VA_MARK, FMW_ERR_VA_MARK},
    {"va_nums whose mark length wraps 32 bits", [](Bytes& b) { setField(b, VaNums, 0x15555556u); },
     true, FMW_ERR_VA_MARK, FMW_ERR_VA_MARK},
    {"va_nums all ones", [](Bytes& b) { setField(b, VaNums, 0xFFFFFFFFu); }, true, FMW_ERR_VA_MARK, FMW_ERR_VA_MARK},
    // Texts.
    {"text past the end of the file", [](Bytes& b) { setField(b, MarkField(4, MarkStart), static_cast<uint32_t>(b.size() - 2)); },
     true, FMW_ERR_VA_TEXT, FMW_ERR_VA_TEXT},
    {"text whose end wraps 32 bits", [](Bytes& b) { setField(b, MarkField(4, MarkStart), 0xFFFFFFFEu); },
     true, FMW_ERR_VA_TEXT, FMW_ERR_VA_TEXT},
    {"text overlapping the fixed area", [](Bytes& b) { setField(b, MarkField(0, MarkStart), 100); },
     true, FMW_ERR_VA_TEXT, FMW_ERR_VA_TEXT},
    {"text overlapping the mark", [](Bytes& b) { setField(b, MarkField(0, MarkStart), 248 + 12 * SampleTexts - 1); },
     true, FMW_ERR_VA_TEXT, FMW_ERR_VA_TEXT},
    // header_size and the header body.
    {"header_size below fixed area and mark", [](Bytes& b) { setField(b, HeaderSize, 248 + 12 * SampleTexts - 1); },
     true, FMW_ERR_HEADER_SIZE, FMW_ERR_HEADER_SIZE},
    {"header_size 0", [](Bytes& b) { setField(b, HeaderSize, 0); }, true, FMW_ERR_HEADER_SIZE, FMW_ERR_HEADER_SIZE},
    {"header_size above fmw_size", [](Bytes& b) { setField(b, HeaderSize, static_cast<uint32_t>(b.size() + 1)); },
     true, FMW_ERR_HEADER_SIZE, FMW_ERR_HEADER_SIZE},
    {"header body one byte longer than header_size - 24", [](Bytes& b) { setField(b, HeaderSize, SampleHeader - 1); },
     true, FMW_ERR_HEADER_BODY, FMW_ERR_HEADER_BODY},
    {"text reaching into the images", [](Bytes& b) { setField(b, MarkField(4, MarkSizeField), 104); },
     true, FMW_ERR_HEADER_BODY, FMW_ERR_HEADER_BODY},
    {"texts all covering the images", [](Bytes& b) {
         // Each of the five texts starts where the images begin (355) and runs 8000 bytes to 8355,
         // well inside the images.
         for (uint32_t i = 0; i < SampleTexts; ++i) {
             setField(b, MarkField(i, MarkStart), SampleHeader);
             setField(b, MarkField(i, MarkSizeField), 8000);
         }
     }, true, FMW_ERR_HEADER_BODY, FMW_ERR_HEADER_BODY},
    // Images.
    {"image one byte past the end", [](Bytes& b) { setField(b, ImageField(2, ImageSize), 701); },
     true, FMW_ERR_IMAGE, FMW_ERR_IMAGE},
    {"image whose end wraps 32 bits", [](Bytes& b) { setField(b, ImageField(0, ImageOffset), 0xFFFFFF00u); },
     true, FMW_ERR_IMAGE, FMW_ERR_IMAGE},
    {"unused entry past the end", [](Bytes& b) {
         // Entry 6 lies past the sample's three images, yet its offset 9055 with size 1 ends at
         // 9056, and that is refused.
         setField(b, ImageField(6, ImageOffset), static_cast<uint32_t>(b.size()));
         setField(b, ImageField(6, ImageSize), 1);
     }, true, FMW_ERR_IMAGE, FMW_ERR_IMAGE},
    {"image count 9", [](Bytes& b) { setField(b, ImgNums, 9); }, true, FMW_ERR_IMAGE_COUNT, FMW_ERR_IMAGE_COUNT},
    {"image count all ones", [](Bytes& b) { setField(b, ImgNums, 0xFFFFFFFFu); }, true, FMW_ERR_IMAGE_COUNT, FMW_ERR_IMAGE_COUNT},
    // fmw_size against the file. A block may be larger than its package, so there the image
    // that ends beyond the shorter size is what fails.
    {"fmw_size one above the file", [](Bytes& b) { setField(b, FmwSize, static_cast<uint32_t>(b.size() + 1)); },
     true, FMW_ERR_PACKAGE_SIZE, FMW_ERR_PACKAGE_SIZE},
    {"fmw_size one below the file", [](Bytes& b) { setField(b, FmwSize, static_cast<uint32_t>(b.size() - 1)); },
     true, FMW_ERR_PACKAGE_SIZE, FMW_ERR_IMAGE},
    {"fmw_size all ones", [](Bytes& b) { setField(b, FmwSize, 0xFFFFFFFFu); }, true, FMW_ERR_PACKAGE_SIZE, FMW_ERR_PACKAGE_SIZE},
    {"cut after the header", [](Bytes& b) { b.resize(SampleHeader); }, false, FMW_ERR_PACKAGE_SIZE, FMW_ERR_PACKAGE_SIZE},
    {"cut inside the fixed area", [](Bytes& b) { b.resize(200); }, false, FMW_ERR_FILE_TOO_SHORT, FMW_ERR_CACHE_TOO_SHORT},
    // Damaged bytes, found by their CRCs.
    {"magic", [](Bytes& b) { b[3] = 'X'; }, false, FMW_ERR_MAGIC, FMW_ERR_MAGIC},
    {"header_fa_crc", [](Bytes& b) { b[offsetof(stHdrFa, header_fa_crc)] ^= 1; }, false, FMW_ERR_FIXED_AREA_CRC, FMW_ERR_FIXED_AREA_CRC},
    {"a fixed-area byte", [](Bytes& b) { b[offsetof(stHdrFa, descriptor) + 5] ^= 1; }, false, FMW_ERR_FIXED_AREA_CRC, FMW_ERR_FIXED_AREA_CRC},
    {"header_vamark_crc", [](Bytes& b) { b[offsetof(stHdrFa, header_vamark_crc)] ^= 1; }, false, FMW_ERR_VA_MARK_CRC, FMW_ERR_VA_MARK_CRC},
    {"a mark byte", [](Bytes& b) { b[MarkField(2, 0)] ^= 1; }, false, FMW_ERR_VA_MARK_CRC, FMW_ERR_VA_MARK_CRC},
    {"header_crc", [](Bytes& b) { b[offsetof(stHdrFa, header_crc)] ^= 1; }, false, FMW_ERR_HEADER_CRC, FMW_ERR_HEADER_CRC},
    {"a text byte", [](Bytes& b) { b[SampleHeader - 2] ^= 1; }, false, FMW_ERR_HEADER_CRC, FMW_ERR_HEADER_CRC},
    {"file_crc", [](Bytes& b) { b[offsetof(stHdrFa, file_crc)] ^= 1; }, false, FMW_ERR_FILE_CRC, FMW_ERR_FILE_CRC},
    {"an image CRC field", [](Bytes& b) { b[ImageField(1, offsetof(FmwImageEntry, crc))] ^= 1; }, true, FMW_ERR_IMAGE, FMW_ERR_IMAGE},
};

// GoogleTest prints the case by its name instead of dumping the struct's bytes.
void PrintTo(const MalformedCase& c, std::ostream* out)
{
    *out << c.name;
}

class FmwMalformed : public testing::TestWithParam<MalformedCase> {
protected:
    TempFolder folder;
};

// Test names may hold only letters, digits and underscores, so "va_nums beyond the file" becomes
// "va_nums_beyond_the_file".
std::string caseName(const testing::TestParamInfo<MalformedCase>& info)
{
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

} // namespace

TEST_P(FmwMalformed, IsRefusedWithItsCode)
{
    const MalformedCase& c = GetParam();
    Bytes bytes = SamplePackage();
    // Pinning the sample's size keeps the worked numbers in the cases true.
    ASSERT_EQ(bytes.size(), 9055u);
    c.damage(bytes);
    // Resealing makes the CRCs match the damaged bytes, so the structural fault is what gets
    // reported.
    if (c.reseal)
        Reseal(bytes);
    const auto fromFile = OpenFile(folder.write("bad.bin", bytes));
    EXPECT_EQ(fromFile.error, c.fromFile);
    EXPECT_FALSE(fromFile.package);
    // OpenCache reads a block of exactly the package's size, so any read past its end shows in
    // sanitizer builds.
    const auto fromMemory = OpenCache(bytes);
    EXPECT_EQ(fromMemory.error, c.fromMemory);
    EXPECT_FALSE(fromMemory.package);
    // Pieces of 1 byte, of an odd 97 bytes and of the whole package must all give the file's code
    // and no package.
    for (const size_t piece : {size_t{1}, size_t{97}, bytes.size()}) {
        const auto streamed = OpenStream(bytes, piece);
        EXPECT_EQ(streamed.error, c.fromFile) << "streamed in pieces of " << piece;
        EXPECT_FALSE(streamed.package);
    }
}

// caseName turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(Packages, FmwMalformed, testing::ValuesIn(malformedCases), caseName);
