/*
 * Checks the profile (INI) reader and writer against real files in a per-test temporary folder:
 * integer and string reads with their defaults, writes that replace, append or create entries
 * while keeping the other lines as written, refusal to write a read-only file, and writes that are
 * not redirected by symbolic links planted at temporary-file names.
 */
#include "platform/PrivateProfile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace vx::platform;

namespace {

class PrivateProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep parallel runs and separate tests apart; remove_all
        // clears anything left over from an earlier run.
        dir = std::filesystem::temp_directory_path() /
              ("vx-profile-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        path = (dir / "Config.ini").string();
    }
    void TearDown() override
    {
        // A test may have made the file read-only, so permissions are widened first to let
        // remove_all clear the folder.
        std::filesystem::permissions(dir, std::filesystem::perms::all);
        if (std::filesystem::exists(path))
            std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(dir);
    }
    // Binary mode keeps the "\r\n" line ends byte for byte, and the default open mode truncates
    // any earlier content.
    void write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string read()
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path dir;
    std::string path;
};

} // namespace

TEST_F(PrivateProfileTest, ReadsLeadingDigitsWithDefaultsForMissingParts)
{
    write("; comment\r\n[Other]\r\nSearchTime=99\r\n[config]\r\nsearchtime = 007\r\nLangue=1x\r\nBad=abc\r\nNeg=-12\r\n");
    struct Case {
        const char* section;
        const char* key;
        int expected;
    } cases[] = {
        {"Config", "SearchTime", 7}, // case-insensitive section and key, leading digits
        {"CONFIG", "Langue", 1},     // digits stop at the first non-digit
        {"Config", "Bad", 0},        // no digits reads as 0
        {"Config", "Neg", -12},
        {"Config", "Begin", -1},     // missing key: default
        {"Missing", "SearchTime", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileIntA(c.section, c.key, -1, path), c.expected) << c.section << "/" << c.key;
    // A missing file and a path naming a directory both yield the caller's default.
    EXPECT_EQ(GetPrivateProfileIntA("Config", "SearchTime", 5, (dir / "none.ini").string()), 5);
    EXPECT_EQ(GetPrivateProfileIntA("Config", "SearchTime", 5, dir.string()), 5); // a directory
}

TEST_F(PrivateProfileTest, WriteCreatesReplacesAndKeepsOtherLines)
{
    ASSERT_TRUE(WritePrivateProfileStringA("Config", "SearchTime", "5", path));
    EXPECT_EQ(GetPrivateProfileIntA("Config", "SearchTime", 0, path), 5);

    write("; keep me\r\n[Config]\r\nSearchTime=500\r\nBegin=1\r\n\r\n[Other]\r\nx=1\r\n");
    ASSERT_TRUE(WritePrivateProfileStringA("config", "searchtime", "007", path));
    ASSERT_TRUE(WritePrivateProfileStringA("Config", "Langue", "1", path));
    ASSERT_TRUE(WritePrivateProfileStringA("New", "k", "v", path));
    // The replaced key takes the caller's spelling, a new key goes at the end of its section
    // before the blank line, a new section goes at the end of the file, and comments and CRLF line
    // ends are kept.
    EXPECT_EQ(read(), "; keep me\r\n[Config]\r\nsearchtime=007\r\nBegin=1\r\nLangue=1\r\n\r\n[Other]\r\nx=1\r\n[New]\r\nk=v\r\n");
    std::string text;
    EXPECT_TRUE(GetPrivateProfileStringA("Config", "SearchTime", "", text, path));
    EXPECT_EQ(text, "007");
}

TEST_F(PrivateProfileTest, ReadOnlyFileIsNeverWrittenEvenAsRoot)
{
    write("[Config]\r\nSearchTime=3\r\n");
    // Mode 0440: the write is refused, the stored value stays 3, and a directory given as the path
    // is refused as well.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    EXPECT_TRUE(IsReadOnlyFile(path));
    EXPECT_FALSE(WritePrivateProfileStringA("Config", "SearchTime", "5", path));
    EXPECT_EQ(GetPrivateProfileIntA("Config", "SearchTime", 0, path), 3);
    EXPECT_FALSE(WritePrivateProfileStringA("Config", "SearchTime", "5", dir.string()));
}

TEST_F(PrivateProfileTest, PlantedTemporaryLinkIsNeitherFollowedNorTakenOver)
{
    const std::filesystem::path victim = dir / "victim.txt";
    std::ofstream(victim, std::ios::binary) << "do not touch";
    write("[Config]\r\nSearchTime=3\r\n");
    // Each likely temporary name is a symbolic link to the victim; the write must still succeed,
    // leave Config.ini a regular file, and leave the victim's bytes unchanged.
    for (const char* planted : {"Config.ini.tmp", "Config.ini.part", "Config.ini~"})
        std::filesystem::create_symlink(victim, dir / planted);

    ASSERT_TRUE(WritePrivateProfileStringA("Config", "SearchTime", "9", path));
    EXPECT_EQ(GetPrivateProfileIntA("Config", "SearchTime", 0, path), 9);
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    std::ifstream in(victim, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "do not touch");
}
