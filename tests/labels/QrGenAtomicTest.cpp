// qrgen replaces an image as a whole: an interrupted write or a planted temporary link
// leaves the older image and other files untouched.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class QrGenAtomicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::path(VEXMUND_BINARY_DIR) / "test-scratch" / "labels-atomic" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        image = (dir / "code.png").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs qrgen through sh with `limits` applied first; returns the exit status or -1.
    int run(const std::string& limits, const std::string& text)
    {
        const std::string command = limits + std::string(VEXMUND_BINARY_DIR) + "/bin/qrgen '" + text + "' " +
                                    image + " >/dev/null 2>&1";
        const int raw = std::system(("sh -c \"" + command + "\"").c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
    std::string image;
};

} // namespace

TEST_F(QrGenAtomicTest, InterruptedWriteLeavesTheOlderImage)
{
    ASSERT_EQ(run("", "small"), 0);
    const std::string older = read(image);
    ASSERT_FALSE(older.empty());
    // A long text makes an image of several KiB; a 1-block file size limit kills qrgen
    // (SIGXFSZ) part-way through writing it, as a crash or a full disk would.
    const std::string longText(1500, 'A');
    EXPECT_NE(run("ulimit -f 1; ", longText), 0);
    EXPECT_EQ(read(image), older);
}

TEST_F(QrGenAtomicTest, PlantedTemporaryLinkIsNotFollowed)
{
    const fs::path victim = dir / "victim";
    std::ofstream(victim) << "precious";
    for (const char* suffix : {".tmp", ".part", "~"})
        fs::create_symlink(victim, image + suffix);
    ASSERT_EQ(run("", "hello"), 0);
    EXPECT_EQ(read(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(image));
    EXPECT_EQ(read(image).substr(1, 3), "PNG");
}
