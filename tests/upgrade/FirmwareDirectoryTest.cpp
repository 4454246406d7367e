// The directory upgrade's scan and its reduction to the newest file per platform, over real
// folders.

#include "firmware/FmwLegacyPackageWriter.h"
#include "firmware/FmwPackageWriter.h"
#include "firmware/upgrade/FirmwareDirectory.h"
#include "firmware/FmwTestPackages.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace vx::upgrade {
namespace {

using vx::firmware::test::Bytes;
using vx::firmware::test::TempFolder;

Bytes Legacy(const std::string& platform)
{
    vx::firmware::FmwLegacyPackageWriter writer;
    writer.setPlatform(platform);
    writer.setPart(1, Bytes(100, 7));
    return *writer.build();
}

std::vector<std::string> Names(const std::vector<FirmwareFile>& files)
{
    std::vector<std::string> names;
    for (const FirmwareFile& f : files)
        names.push_back(f.name);
    return names;
}

TEST(FirmwareDirectory, TokensOfThePlatformText)
{
    struct Case {
        const char* text;
        const char* platform;
        const char* version;
    };
    const Case cases[] = {
        {"IPC_CHIPNAME_V1.2.3.4_X", "CHIPNAME", "1.2.3.4"},
        {"A_HI3518_V1.0.1.0", "HI3518", "1.0.1.0"},
        {"NOUNDERSCORE", "", ""},
        {"A_B", "B", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const PlatformTokens tokens = TokensOfPlatformText(c.text);
        EXPECT_EQ(tokens.platform, c.platform) << c.text;
        EXPECT_EQ(tokens.version, c.version) << c.text;
    }
}

TEST(FirmwareDirectory, ScanFindsPackagesRecursivelyAndSkipsTheRest)
{
    TempFolder folder;
    folder.write("a.bin", Legacy("A_HI3518_V1.0.0.9_X"));
    std::filesystem::create_directory(folder.path() / "sub");
    folder.write("sub/b.bin", Legacy("A_XM530_V2.0.0.0_X"));
    folder.write("upper.BIN", Legacy("A_HI3518_V3.0.0.0_X"));      // wrong case
    folder.write("short.bin", Bytes(1555, 'F'));                    // shorter than a header
    folder.write("other.bin", Bytes(4000, 'x'));                    // no known start
    folder.write("notes.txt", Legacy("A_HI3518_V4.0.0.0_X"));       // not .bin
    // A link back up must not trap the walk.
    std::filesystem::create_directory_symlink(folder.path(), folder.path() / "sub" / "loop");

    const std::vector<FirmwareFile> files = ScanFirmwareDirectory(folder.path());
    ASSERT_EQ(Names(files), (std::vector<std::string>{"a.bin", "b.bin"}));
    EXPECT_EQ(files[0].platform, "HI3518");
    EXPECT_EQ(files[0].version, "1.0.0.9");
    EXPECT_EQ(files[1].path, (folder.path() / "sub" / "b.bin").string());
}

// Names that are no regular file are passed over without being waited on: a FIFO named
// "*.bin" (opening it for reading would wait for a writer for ever), a link to it, and a link
// to a device. A helper stands ready to open the FIFO's other end after a minute, so a scan
// that waits ends anyway and the test reports it instead of hanging.
TEST(FirmwareDirectory, FifosAndDevicesNamedBinAreNotWaitedOn)
{
    TempFolder folder;
    folder.write("a.bin", Legacy("A_HI3518_V1.0.0.9_X"));
    const std::filesystem::path fifo = folder.path() / "b.bin";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::filesystem::create_symlink(fifo, folder.path() / "c.bin");
    std::filesystem::create_symlink("/dev/zero", folder.path() / "d.bin");
    folder.write("e.bin", Legacy("A_XM530_V2.0.0.0_X"));

    std::mutex lock;
    std::condition_variable wake;
    bool scanned = false;
    bool rescued = false;
    std::thread rescuer([&] {
        std::unique_lock guard(lock);
        if (wake.wait_for(guard, std::chrono::seconds(60), [&] { return scanned; }))
            return;
        rescued = true;
        // A reader waiting in open() lets the write end open, and its closing gives the reader
        // an end of file; repeated for each name that leads to the FIFO.
        while (!wake.wait_for(guard, std::chrono::milliseconds(100), [&] { return scanned; }))
            if (const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close(fd);
    });
    const std::vector<FirmwareFile> files = ScanFirmwareDirectory(folder.path());
    {
        std::lock_guard guard(lock);
        scanned = true;
    }
    wake.notify_all();
    rescuer.join();
    EXPECT_FALSE(rescued) << "the scan waited on the FIFO";
    EXPECT_EQ(Names(files), (std::vector<std::string>{"a.bin", "e.bin"}));
}

TEST(FirmwareDirectory, ScanOfANewPackageUsesTheTextAtItsOffset)
{
    TempFolder folder;
    vx::firmware::FmwPackageWriter writer;
    writer.setType(3);
    writer.addText(4, "IPC_HI3516EV300_V5.6.3_X");
    writer.addImage(1, Bytes(2000, 3));
    folder.write("new.bin", *writer.build());
    const std::vector<FirmwareFile> files = ScanFirmwareDirectory(folder.path());
    ASSERT_EQ(files.size(), 1u); // listed; its tokens are whatever lies at offset 296
    EXPECT_EQ(files[0].name, "new.bin");
}

TEST(FirmwareDirectory, ScanOfAnEmptyOrMissingFolderFindsNothing)
{
    TempFolder folder;
    EXPECT_TRUE(ScanFirmwareDirectory(folder.path()).empty());
    EXPECT_TRUE(ScanFirmwareDirectory(folder.path() / "missing").empty());
}

TEST(FirmwareDirectory, UnreadableFileIsPassedOver)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    TempFolder folder;
    const std::string path = folder.write("locked.bin", Legacy("A_HI3518_V1_X"));
    std::filesystem::permissions(path, std::filesystem::perms::none);
    folder.write("open.bin", Legacy("A_XM530_V1_X"));
    EXPECT_EQ(Names(ScanFirmwareDirectory(folder.path())), (std::vector<std::string>{"open.bin"}));
}

TEST(FirmwareDirectory, ThousandsOfFilesAreScanned)
{
    TempFolder folder;
    const Bytes package = Legacy("A_HI3518_V1.0.0.1_X");
    for (int i = 0; i < 2000; ++i)
        folder.write("f" + std::to_string(i) + ".bin", package);
    std::vector<FirmwareFile> files = ScanFirmwareDirectory(folder.path());
    EXPECT_EQ(files.size(), 2000u);
    KeepNewestPerPlatform(files); // equal versions: every file stays
    EXPECT_EQ(files.size(), 2000u);
}

TEST(FirmwareDirectory, NewestPerPlatformIsKept)
{
    std::vector<FirmwareFile> files = {
        {"/a", "a", "HI3518", "1.0.0.9"},
        {"/b", "b", "HI3518", "1.0.1.0"},
        {"/c", "c", "XM530", "2.0.0.0"},
        {"/d", "d", "HI3518", "0.9.9.9"},
        {"/e", "e", "XM530", "1.9.0.0"},
    };
    KeepNewestPerPlatform(files);
    EXPECT_EQ(Names(files), (std::vector<std::string>{"b", "c"}));
}

} // namespace
} // namespace vx::upgrade
