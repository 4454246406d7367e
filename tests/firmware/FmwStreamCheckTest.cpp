// The check of a package as it arrives over a connection: the same verdict and the same texts
// as the file of the same bytes, however the bytes are cut into pieces, with only the package's
// head kept.
#include "firmware/FmwLayout.h"
#include "firmware/FmwPackage.h"
#include "firmware/FmwPackageWriter.h"
#include "firmware/FmwStreamCheck.h"
#include "tests/firmware/FmwTestPackages.h"

#include <gtest/gtest.h>

#include <string>

using namespace vx::firmware;
using namespace vx::firmware::test;

namespace {

class FmwStreamCheckTest : public testing::Test {
protected:
    TempFolder folder;
};

std::string TagOf(const Opened& opened, uint32_t tag)
{
    const char* text = opened.package ? FmwGetTag(opened.package.get(), tag) : nullptr;
    return text ? text : "<none>";
}

} // namespace

// Valid and damaged packages, each cut into pieces around the fixed area's end (247, 248, 249
// bytes), the kept head's end and the CRC ranges' starts: the streamed check and the file agree
// on the verdict and on the texts.
TEST_F(FmwStreamCheckTest, AgreesWithTheFileHoweverThePackageArrives)
{
    Bytes damagedImage = PackageWithImages(3, 3, 20000);
    damagedImage[damagedImage.size() - 5] ^= 0x10;
    Reseal(damagedImage); // file CRC right again, image CRC as it was
    const Bytes sample = SamplePackage();
    Bytes damagedFile = sample;
    damagedFile[400] ^= 1;
    const struct {
        const char* name;
        Bytes bytes;
    } packages[] = {
        {"sample", sample},
        {"type 256, eight images", PackageWithImages(256, 8, 3001)},
        {"one image of 1 MiB and 5 bytes", PackageWithImages(3, 1, (1u << 20) + 5)},
        {"damaged image", damagedImage},
        {"damaged payload", damagedFile},
        {"header only", PackageWithImages(3, 0, 0)},
        {"fixed area only", Bytes(sample.begin(), sample.begin() + FixedAreaSize)},
        {"shorter than the fixed area", Bytes(sample.begin(), sample.begin() + 100)},
    };
    for (const auto& p : packages) {
        SCOPED_TRACE(p.name);
        const Opened file = OpenFile(folder.write("p.bin", p.bytes));
        for (const size_t piece : {size_t{1}, size_t{5}, size_t{247}, size_t{248}, size_t{249}, size_t{4096},
                                   size_t{FmwStreamCheck::MinimumHead + 1}, p.bytes.size() + 1}) {
            const Opened streamed = OpenStream(p.bytes, piece);
            EXPECT_EQ(streamed.error, file.error) << "pieces of " << piece;
            EXPECT_EQ(TagOf(streamed, 4), TagOf(file, 4)) << "pieces of " << piece;
            EXPECT_EQ(TagOf(streamed, 1), TagOf(file, 1)) << "pieces of " << piece;
        }
    }
}

// A 24 MiB package with an ordinary header: the whole of it passes, 8 KiB of it is kept.
TEST_F(FmwStreamCheckTest, KeepsOnlyTheHeadOfALargePackage)
{
    const Bytes bytes = PackageWithImages(3, 2, 12u << 20);
    FmwStreamCheck check;
    for (size_t at = 0; at < bytes.size(); at += 65536)
        check.feed(bytes.data() + at, std::min<size_t>(65536, bytes.size() - at));
    EXPECT_EQ(check.received(), bytes.size());
    EXPECT_EQ(check.head().size(), FmwStreamCheck::MinimumHead);
    EXPECT_TRUE(std::equal(check.head().begin(), check.head().end(), bytes.begin()));
    int error = -1;
    FmwClose(check.finish(&error));
    EXPECT_EQ(error, FMW_OK);
    EXPECT_FALSE(check.readPastHead());
}

// The one limit a file does not have: a header larger than the kept head. Its text lies past
// the first MiB; the file accepts it, the streamed check refuses it with error 22 and says why.
TEST_F(FmwStreamCheckTest, AHeaderLargerThanTheHeadLimitIsRefusedAndSaysSo)
{
    FmwPackageWriter writer;
    writer.setType(3);
    writer.addText(1, std::string(FmwStreamCheck::HeadLimit + 10, 'x'));
    writer.addText(4, "IPC_X_V1.0_X");
    writer.addImage(0x10, Bytes(1000, 7));
    const Bytes bytes = *writer.build();
    EXPECT_EQ(OpenFile(folder.write("big.bin", bytes)).error, FMW_OK);
    FmwStreamCheck check;
    check.feed(bytes.data(), bytes.size());
    int error = -1;
    EXPECT_EQ(check.finish(&error), nullptr);
    EXPECT_EQ(error, FMW_ERR_VA_TEXT);
    EXPECT_TRUE(check.readPastHead());
    EXPECT_EQ(check.head().size(), FmwStreamCheck::HeadLimit);
}
