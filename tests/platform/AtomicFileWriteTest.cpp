// The one routine that replaces files: exclusive temporary names, refusals of what must not
// be replaced, permission bits kept, and the old file intact when a write fails.
#include "platform/AtomicFileWrite.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace vx::platform;
namespace fs = std::filesystem;

namespace {

// Each test gets its own folder named by process id and test name, cleared and recreated in SetUp,
// so runs do not see each other's files. target is out.bin inside that folder.
class AtomicFileWriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("vx-atomic-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        target = (dir / "out.bin").string();
    }
    void TearDown() override
    {
        // Permissions are restored first so remove_all can delete the entries even after a test
        // has made the folder read-only.
        fs::permissions(dir, fs::perms::all);
        fs::remove_all(dir);
    }
    void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    // Reads the whole file as bytes; a missing file gives an empty string.
    std::string read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Names in the folder other than the ones a test made itself.
    std::vector<std::string> entries()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        // Sorted so comparisons do not depend on directory listing order.
        std::sort(names.begin(), names.end());
        return names;
    }
    mode_t modeOf(const std::string& path)
    {
        struct stat st {};
        ::stat(path.c_str(), &st);
        // Masks off the file-type bits, keeping the permission, setuid, setgid and sticky bits.
        // The stat result is not checked, so a missing path yields 0.
        return st.st_mode & 07777;
    }

    fs::path dir;
    std::string target;
};

} // namespace

TEST_F(AtomicFileWriteTest, NewFileGetsTheBytesAndTheUmaskMode)
{
    // The expected 0640 is 0666 with the umask's 027 bits cleared. The umask is restored right
    // after the call, before any ASSERT can return early.
    const mode_t previous = ::umask(027);
    const AtomicWriteResult result = AtomicFileWrite(target, std::string_view("new bytes"));
    ::umask(previous);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_TRUE(result.message.empty());
    EXPECT_EQ(read(target), "new bytes");
    EXPECT_EQ(modeOf(target), 0640u);
    // Only out.bin remains, so no temporary file is left beside it.
    EXPECT_EQ(entries(), std::vector<std::string>{"out.bin"});
}

// 0604 is owner read-write plus others read; the replacement must carry these bits, not the ones
// the umask would give.
TEST_F(AtomicFileWriteTest, ReplacementKeepsTheOldPermissionBits)
{
    write(target, "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    ASSERT_TRUE(AtomicFileWrite(target, std::string_view("replacement")).ok());
    EXPECT_EQ(read(target), "replacement");
    EXPECT_EQ(modeOf(target), 0604u);
}

// Symlinks to victim sit at common temporary names next to target. The write must create its
// temporary without opening through any of them, so victim keeps its text.
TEST_F(AtomicFileWriteTest, PlantedLinksUnderLikelyTemporaryNamesAreNeverFollowed)
{
    const fs::path victim = dir / "victim";
    write(victim, "precious");
    write(target, "old");
    for (const char* suffix : {".tmp", ".part", ".new", "~"})
        fs::create_symlink(victim, target + suffix);
    ASSERT_TRUE(AtomicFileWrite(target, std::string_view("fresh")).ok());
    EXPECT_EQ(read(victim), "precious");
    EXPECT_EQ(read(target), "fresh");
    EXPECT_FALSE(fs::is_symlink(target));
}

// Each refused path reports its errno and names itself in the message: a directory gives EISDIR, a
// FIFO and a link to a device give EINVAL, a read-only file gives EACCES, and a path under a
// missing folder gives ENOENT.
TEST_F(AtomicFileWriteTest, WhatMustNotBeReplacedIsRefusedAndLeftAsItWas)
{
    const fs::path folder = dir / "folder";
    fs::create_directory(folder);
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path device = dir / "device";
    fs::create_symlink("/dev/null", device); // stands for /dev/full, which root could replace
    const fs::path readOnly = dir / "read-only";
    write(readOnly, "keep");
    fs::permissions(readOnly, fs::perms::owner_read);

    struct Case {
        fs::path path;
        int error;
    } cases[] = {
        {folder, EISDIR},
        {fifo, EINVAL},
        {device, EINVAL},
        {readOnly, EACCES},
        {dir / "missing" / "file", ENOENT},
    };
    for (const Case& c : cases) {
        const AtomicWriteResult result = AtomicFileWrite(c.path.string(), std::string_view("x"));
        EXPECT_EQ(result.error, c.error) << c.path;
        EXPECT_NE(result.message.find(c.path.string()), std::string::npos) << result.message;
    }
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(device));
    EXPECT_EQ(read(readOnly), "keep");
    // Afterwards the folder holds only what the test made, so no refusal left a temporary behind.
    EXPECT_EQ(entries(), (std::vector<std::string>{"device", "fifo", "folder", "read-only"}));
}

// A symlink to a regular file is replaced by a regular file, and the file it pointed to keeps its
// contents.
TEST_F(AtomicFileWriteTest, LinkToARegularFileIsReplacedByTheNewFile)
{
    const fs::path real = dir / "real";
    write(real, "linked");
    fs::create_symlink(real, target);
    ASSERT_TRUE(AtomicFileWrite(target, std::string_view("own file")).ok());
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(read(target), "own file");
    EXPECT_EQ(read(real), "linked");
}

TEST_F(AtomicFileWriteTest, FailedWriteLeavesTheOldFileAndNoTemporary)
{
    write(target, "old contents");
    // A file size limit makes the write fail part-way, as a full disk would.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With RLIMIT_FSIZE at 4096 bytes, writing 100,000 bytes crosses the limit. Ignoring SIGXFSZ
    // makes that an EFBIG error from the write instead of ending the process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const AtomicWriteResult result = AtomicFileWrite(target, std::string(100000, 'z'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit and the handler are both restored before the checks, so later tests run with the
    // usual settings.
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result.error, EFBIG);
    EXPECT_FALSE(result.message.empty());
    EXPECT_EQ(read(target), "old contents");
    EXPECT_EQ(entries(), std::vector<std::string>{"out.bin"});
}

TEST_F(AtomicFileWriteTest, ReadOnlyFolderRefusesWithoutTouchingTheFile)
{
    // Root ignores the folder's mode, so the test is skipped for root. Otherwise a folder with
    // only read and execute bits leaves no way to create the temporary, and the call must fail
    // with EACCES while the old file stays.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder";
    write(target, "old");
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    const AtomicWriteResult result = AtomicFileWrite(target, std::string_view("new"));
    // Write access is given back at once, before the checks and TearDown run.
    fs::permissions(dir, fs::perms::all);
    EXPECT_EQ(result.error, EACCES);
    EXPECT_EQ(read(target), "old");
}
