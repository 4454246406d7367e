// Loading and saving "config.dat": every result code, what stays in memory, what reaches
// the disk, and the start-up rule for writing a file back.
#include "app/SettingsFile.h"

#include "SettingsTestDir.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace vx::app {
namespace {

using Bytes = std::vector<uint8_t>;

// The whole file is a 56-byte header followed by the settings block, so the block takes 16632 - 56
// = 16576 bytes.
constexpr size_t kFileSize = 16632;
constexpr size_t kBlockOffset = 56;

// Values are copied in the machine's byte order, the same order the block itself is compared in
// with memcmp.
void putFloat(Bytes& b, size_t at, float v) { std::memcpy(&b[at], &v, 4); }
void putU32(Bytes& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
int32_t getI32(const Bytes& b, size_t at)
{
    int32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

// A valid file built by hand from the format, with a recognisable block whose texts are
// all terminated (so the loader has nothing to correct).
Bytes validFile()
{
    // The header holds a 15-byte magic with its terminator, the version 1.2 as a float at 16 and
    // the file size at 20. The 32 reserved bytes up to 56 stay zero.
    Bytes b(kFileSize, 0);
    std::memcpy(&b[0], "VX_config_data", 15);
    putFloat(b, 16, 1.2f);
    putU32(b, 20, kFileSize);
    // Block bytes run from 1 to 251 and are never zero: offset 56 holds 57, offset 250 holds 251
    // and offset 251 holds 1.
    for (size_t i = kBlockOffset; i < kFileSize; ++i)
        b[i] = static_cast<uint8_t>(1 + i % 251);
    // Each text field is 256 bytes, so byte 255 ends it. With every field already terminated, a
    // loaded block equals the file bytes.
    for (size_t textOffset : TextFieldFileOffsets())
        b[textOffset + 255] = 0;
    return b;
}

bool allZero(const void* p, size_t n)
{
    const auto* bytes = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

Bytes imageBytes(const SettingsFile& file)
{
    // Copies header and block together, so a test can show that a refused load or save leaves the
    // whole image untouched.
    const auto* p = reinterpret_cast<const uint8_t*>(&file.image());
    return Bytes(p, p + sizeof(ConfigFileImage));
}

bool isReadOnlyOnDisk(const std::filesystem::path& p)
{
    struct stat st {};
    // Read-only here means no write bit for owner, group or others (mask 0222).
    return ::stat(p.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
}

class SettingsFileTest : public ::testing::Test {
protected:
    // Marks the in-memory area so that "left as it was" can be told from "reset".
    void markArea(SettingsFile& file)
    {
        // pptp.MTU sits at file offset 11952 and productName at 836; both are checked after a
        // save.
        file.settings().pptp.MTU = 1234;
        platform::CopyToField(file.settings().productName, "marker");
    }

    test::SettingsTestDir dir_;
};

TEST_F(SettingsFileTest, MissingFileIsRefusedAndLeavesTheAreaAsItWas)
{
    SettingsFile file(dir_.path());
    markArea(file);
    const Bytes before = imageBytes(file);

    EXPECT_EQ(file.LoadSettings(), kSettingsCannotOpen);
    EXPECT_EQ(imageBytes(file), before);
    EXPECT_FALSE(std::filesystem::exists(dir_.file()));
}

TEST_F(SettingsFileTest, SaveWritesTheHeaderAndTheBlockImage)
{
    SettingsFile file(dir_.path());
    markArea(file);
    ASSERT_EQ(file.SaveSettings(), kSettingsSaved);

    const Bytes disk = dir_.readFile();
    ASSERT_EQ(disk.size(), kFileSize);
    // The 14-letter magic is padded with zero bytes to 16.
    EXPECT_EQ(std::memcmp(&disk[0], "VX_config_data\0\0", 16), 0);
    float version;
    std::memcpy(&version, &disk[16], 4);
    EXPECT_EQ(version, 1.2f);
    EXPECT_EQ(static_cast<uint32_t>(getI32(disk, 20)), kFileSize);
    // Bytes 24 to 55 are reserved and written as zeros.
    EXPECT_TRUE(allZero(&disk[24], 32));
    EXPECT_EQ(std::memcmp(&disk[kBlockOffset], &file.settings(), sizeof(ConfigSettings)), 0);
    EXPECT_EQ(getI32(disk, 11952), 1234);  // pptp.MTU at its file offset
    EXPECT_EQ(std::memcmp(&disk[836], "marker", 7), 0);
}

TEST_F(SettingsFileTest, ReservedBytesAreZeroInAWrittenFileEvenAfterLoadingOthers)
{
    Bytes b = validFile();
    // Reserved bytes read from disk are not carried into the next save, while the block is written
    // back byte for byte.
    for (size_t i = 24; i < 56; ++i)
        b[i] = 0xEE;
    dir_.writeFile(b);

    SettingsFile file(dir_.path());
    ASSERT_EQ(file.LoadSettings(), kSettingsLoaded);
    ASSERT_EQ(file.SaveSettings(), kSettingsSaved);
    const Bytes disk = dir_.readFile();
    ASSERT_EQ(disk.size(), kFileSize);
    EXPECT_TRUE(allZero(&disk[24], 32));
    EXPECT_EQ(std::memcmp(&disk[kBlockOffset], &b[kBlockOffset], kFileSize - kBlockOffset), 0);
}

struct LoadCase {
    const char* name;
    // edit changes a copy of validFile before it is written; expected is the load result code.
    std::function<void(Bytes&)> edit;
    int expected;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsLoadCaseTest : public SettingsFileTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(SettingsLoadCaseTest, GivesTheResultAndTheDocumentedArea)
{
    Bytes b = validFile();
    GetParam().edit(b);
    dir_.writeFile(b);

    SettingsFile file(dir_.path());
    markArea(file);
    const int result = file.LoadSettings();
    EXPECT_EQ(result, GetParam().expected);
    if (result == kSettingsLoaded) {
        EXPECT_EQ(std::memcmp(&file.settings(), &b[kBlockOffset], sizeof(ConfigSettings)), 0);
    } else {
        EXPECT_TRUE(allZero(&file.settings(), sizeof(ConfigSettings))) << "a refused file leaves the block zero";
        // The header keeps the bytes that were read, so a file shorter than the header compares
        // only its own length and an empty file compares nothing.
        const size_t headerRead = std::min(b.size(), sizeof(ConfigFileHeader));
        EXPECT_EQ(std::memcmp(&file.header(), b.data(), headerRead), 0);
    }
    EXPECT_EQ(dir_.readFile(), b) << "loading never writes";
}

// With a readable header, the size check comes before the magic and the magic before the version;
// an empty file fails on the magic. The size field must equal the file length and the file must
// hold a full block: 1000 bytes fail while 20000 load. The magic is the first 15 bytes, with byte
// 15 free. Versions within 0.00005 of 1.2 load, while 0.0002 off and NaN are refused.
const LoadCase kLoadCases[] = {
    {"Exact", [](Bytes&) {}, kSettingsLoaded},
    {"OneByteShort", [](Bytes& b) { b.pop_back(); }, kSettingsSizeMismatch},
    {"OneByteLong", [](Bytes& b) { b.push_back(0); }, kSettingsSizeMismatch},
    {"SizeFieldWrong", [](Bytes& b) { putU32(b, 20, 16000); }, kSettingsSizeMismatch},
    {"SizeWrongBeforeMagicWrong", [](Bytes& b) { putU32(b, 20, 1); b[0] = 'x'; }, kSettingsSizeMismatch},
    {"EmptyFile", [](Bytes& b) { b.clear(); }, kSettingsBadMagic},
    {"HeaderOnlyWithMatchingSize",
     [](Bytes& b) { b.resize(56); putU32(b, 20, 56); }, kSettingsSizeMismatch},
    {"ShortBlockWithMatchingSize",
     [](Bytes& b) { b.resize(1000); putU32(b, 20, 1000); }, kSettingsSizeMismatch},
    {"LongerFileWithMatchingSize",
     [](Bytes& b) { b.resize(20000, 0x55); putU32(b, 20, 20000); }, kSettingsLoaded},
    {"MagicOneLetterOff", [](Bytes& b) { b[3] = 'C'; }, kSettingsBadMagic},
    {"MagicWithoutTerminator", [](Bytes& b) { std::memcpy(&b[0], "VX_config_dataXY", 16); }, kSettingsBadMagic},
    {"MagicShortened", [](Bytes& b) { b[13] = 0; }, kSettingsBadMagic},
    {"GarbageAfterMagicTerminator", [](Bytes& b) { b[15] = 'Z'; }, kSettingsLoaded},
    {"MagicWrongBeforeVersionWrong", [](Bytes& b) { b[0] = 'x'; putFloat(b, 16, 2.0f); }, kSettingsBadMagic},
    {"Version1_20005", [](Bytes& b) { putFloat(b, 16, 1.20005f); }, kSettingsLoaded},
    {"Version1_19995", [](Bytes& b) { putFloat(b, 16, 1.19995f); }, kSettingsLoaded},
    {"Version1_2002", [](Bytes& b) { putFloat(b, 16, 1.2002f); }, kSettingsBadVersion},
    {"Version1_1998", [](Bytes& b) { putFloat(b, 16, 1.1998f); }, kSettingsBadVersion},
    {"Version1_0", [](Bytes& b) { putFloat(b, 16, 1.0f); }, kSettingsBadVersion},
    {"VersionNaN", [](Bytes& b) { putFloat(b, 16, std::nanf("")); }, kSettingsBadVersion},
};

// The case name becomes the test name suffix, as in
// Files/SettingsLoadCaseTest.GivesTheResultAndTheDocumentedArea/Exact.
INSTANTIATE_TEST_SUITE_P(Files, SettingsLoadCaseTest, ::testing::ValuesIn(kLoadCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SettingsFileTest, ReadOnlyFileIsNeitherLoadedNorOverwritten)
{
    const Bytes b = validFile();
    dir_.writeFile(b);
    std::filesystem::permissions(dir_.file(), std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                  std::filesystem::perms::others_read);
    SettingsFile file(dir_.path());
    markArea(file);
    const Bytes before = imageBytes(file);

    // A file that can only be read is reported as kSettingsCannotOpen even by a load.
    EXPECT_EQ(file.LoadSettings(), kSettingsCannotOpen);
    EXPECT_EQ(imageBytes(file), before);
    EXPECT_EQ(file.SaveSettings(), kSettingsCannotWrite);
    // LoadAtStartup reports both the refused load and the refused write-back.
    const SettingsStartup startup = file.LoadAtStartup();
    EXPECT_EQ(startup.loadResult, kSettingsCannotOpen);
    EXPECT_EQ(startup.saveResult, kSettingsCannotWrite);

    EXPECT_EQ(dir_.readFile(), b);
    EXPECT_TRUE(isReadOnlyOnDisk(dir_.file()));
    EXPECT_EQ(std::memcmp(&file.settings(), &before[kBlockOffset], sizeof(ConfigSettings)), 0)
        << "a refused save leaves the block as it was";
}

TEST_F(SettingsFileTest, DirectoryNamedConfigDatIsRefusedBothWays)
{
    // A directory takes the file's name, so both opening and replacing the file must fail.
    std::filesystem::create_directory(dir_.file());
    SettingsFile file(dir_.path());
    EXPECT_EQ(file.LoadSettings(), kSettingsCannotOpen);
    EXPECT_EQ(file.SaveSettings(), kSettingsCannotWrite);
    EXPECT_TRUE(std::filesystem::is_directory(dir_.file()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1)
        << "no temporary file is left behind";
}

TEST_F(SettingsFileTest, SaveIntoAMissingDirectoryFailsAndKeepsTheBlock)
{
    // The settings file is placed in a subdirectory that does not exist.
    SettingsFile file(dir_.path() / "absent");
    markArea(file);
    const Bytes before = imageBytes(file);
    EXPECT_EQ(file.SaveSettings(), kSettingsCannotWrite);
    EXPECT_EQ(std::memcmp(&file.settings(), &before[kBlockOffset], sizeof(ConfigSettings)), 0);
}

TEST_F(SettingsFileTest, SaveReplacesTheFileKeepingItsPermissionsAndLeavesNothingElse)
{
    // A 10-byte file with owner read and write bits only is replaced by a full file. Saving twice
    // checks that the second replacement also keeps those bits and leaves no extra file.
    dir_.writeFile(Bytes(10, 'x'));
    std::filesystem::permissions(dir_.file(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    SettingsFile file(dir_.path());
    ASSERT_EQ(file.SaveSettings(), kSettingsSaved);
    ASSERT_EQ(file.SaveSettings(), kSettingsSaved);

    EXPECT_EQ(dir_.readFile().size(), kFileSize);
    EXPECT_EQ(std::filesystem::status(dir_.file()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

TEST_F(SettingsFileTest, BlockSurvivesAnImageRoundTrip)
{
    SettingsFile written(dir_.path());
    // A fixed seed makes the random block the same on every run.
    std::mt19937 rng(20240131);
    auto* block = reinterpret_cast<uint8_t*>(&written.settings());
    for (size_t i = 0; i < sizeof(ConfigSettings); ++i)
        block[i] = static_cast<uint8_t>(rng());
    // The texts are terminated first, because the loader would otherwise cut them and the round
    // trip would differ.
    TerminateTextFields(written.settings());
    ASSERT_EQ(written.SaveSettings(), kSettingsSaved);

    SettingsFile read(dir_.path());
    ASSERT_EQ(read.LoadSettings(), kSettingsLoaded);
    EXPECT_EQ(std::memcmp(&read.settings(), &written.settings(), sizeof(ConfigSettings)), 0);
    EXPECT_EQ(std::memcmp(&read.image(), &written.image(), sizeof(ConfigFileImage)), 0);
}

TEST_F(SettingsFileTest, UnterminatedTextsAreCutInsideTheirFieldsAndNothingElseChanges)
{
    Bytes b = validFile();
    // Every block byte is 'A', so no text field carries a terminator.
    std::memset(&b[kBlockOffset], 'A', kFileSize - kBlockOffset);
    dir_.writeFile(b);

    SettingsFile file(dir_.path());
    ASSERT_EQ(file.LoadSettings(), kSettingsLoaded);
    const auto* block = reinterpret_cast<const uint8_t*>(&file.settings());
    size_t changed = 0;
    for (size_t i = 0; i < sizeof(ConfigSettings); ++i)
        changed += block[i] != 'A';
    // Exactly one byte per text field changes, its last one, leaving 255 letters in each of the 59
    // fields.
    EXPECT_EQ(changed, TextFieldFileOffsets().size());
    EXPECT_EQ(TextFieldFileOffsets().size(), 59u);
    for (size_t offset : TextFieldFileOffsets())
        EXPECT_EQ(platform::FieldText(reinterpret_cast<const char*>(block) + offset - kBlockOffset, 256).size(), 255u)
            << "text field at file offset " << offset;
    // clock.ServerIP is one of those fields, reached here by name.
    EXPECT_EQ(platform::FieldText(file.settings().clock.ServerIP).size(), 255u);
}

TEST_F(SettingsFileTest, OverlongTextIsCutAtTheFieldAndNeighboursStay)
{
    SettingsFile file(dir_.path());
    platform::CopyToField(file.settings().spkLightAgingTime, "30");
    // Only 255 of the 300 letters survive in the field, and the neighbouring spkLightAgingTime
    // keeps its "30".
    platform::CopyToField(file.settings().productName, std::string(300, 'N'));
    ASSERT_EQ(file.SaveSettings(), kSettingsSaved);

    SettingsFile read(dir_.path());
    ASSERT_EQ(read.LoadSettings(), kSettingsLoaded);
    EXPECT_EQ(platform::FieldText(read.settings().productName), std::string(255, 'N'));
    EXPECT_EQ(platform::FieldText(read.settings().spkLightAgingTime), "30");
}

TEST_F(SettingsFileTest, StartupWritesTheDefaultsWhenTheFileIsMissing)
{
    SettingsFile file(dir_.path());
    // A missing file is answered by writing the creation defaults, which put 4 at offset 828 and
    // 1460 at 11952.
    const SettingsStartup first = file.LoadAtStartup();
    EXPECT_EQ(first.loadResult, kSettingsCannotOpen);
    EXPECT_TRUE(first.wroteBack);
    EXPECT_EQ(first.saveResult, kSettingsSaved);

    const Bytes disk = dir_.readFile();
    ASSERT_EQ(disk.size(), kFileSize);
    EXPECT_EQ(getI32(disk, 828), 4);      // format time-out entry
    EXPECT_EQ(getI32(disk, 11952), 1460);  // PPTP MTU

    SettingsFile again(dir_.path());
    // A second start finds a loadable file and writes nothing.
    const SettingsStartup second = again.LoadAtStartup();
    EXPECT_EQ(second.loadResult, kSettingsLoaded);
    EXPECT_FALSE(second.wroteBack);
    EXPECT_EQ(again.settings().pptp.MTU, 1460);
}

TEST_F(SettingsFileTest, StartupWritesAZeroBlockOverAFileOfAnotherVersion)
{
    Bytes b = validFile();
    // Version 1.3 lies outside the accepted range around 1.2.
    putFloat(b, 16, 1.3f);
    dir_.writeFile(b);

    SettingsFile file(dir_.path());
    const SettingsStartup startup = file.LoadAtStartup();
    EXPECT_EQ(startup.loadResult, kSettingsBadVersion);
    EXPECT_TRUE(startup.wroteBack);
    EXPECT_EQ(startup.saveResult, kSettingsSaved);

    const Bytes disk = dir_.readFile();
    ASSERT_EQ(disk.size(), kFileSize);
    EXPECT_EQ(std::memcmp(&disk[0], "VX_config_data", 15), 0);
    // The write-back over a file of another version stores a zero block, not the creation
    // defaults, under a fresh header.
    EXPECT_TRUE(allZero(&disk[kBlockOffset], kFileSize - kBlockOffset));
    SettingsFile reread(dir_.path());
    EXPECT_EQ(reread.LoadSettings(), kSettingsLoaded);
}

TEST_F(SettingsFileTest, AtPathUsesTheExactFileName)
{
    // AtPath takes a full file path instead of a directory, so the directory's default file is
    // never touched.
    SettingsFile file = SettingsFile::AtPath(dir_.path() / "other.dat");
    ASSERT_EQ(file.SaveSettings(), kSettingsSaved);
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "other.dat"));
    EXPECT_FALSE(std::filesystem::exists(dir_.file()));
    EXPECT_EQ(file.LoadSettings(), kSettingsLoaded);
}

} // namespace
} // namespace vx::app
