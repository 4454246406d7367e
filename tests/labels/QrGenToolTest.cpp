// The qrgen command-line tool, run as a user would.
#include "labels/QrSymbolEncoder.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct RunResult {
    int status = -1;
    std::string output;
};

RunResult RunQrGen(const std::string& arguments)
{
    const std::string command = std::string(VEXMUND_BINARY_DIR) + "/bin/qrgen " + arguments + " 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[512];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class QrGenToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::path(VEXMUND_BINARY_DIR) / "test-scratch" / "labels" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }

    // Reads the grey PNG and checks it against a symbol encoded directly.
    void ExpectImageOf(const std::string& path, const CQrSymbolEncoder& encoder)
    {
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&png, path.c_str()));
        png.format = PNG_FORMAT_GRAY;
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
        ASSERT_TRUE(png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr));
        const int side = encoder.SymbolSize() + 8;
        ASSERT_EQ(static_cast<int>(png.width), side);
        ASSERT_EQ(static_cast<int>(png.height), side);
        for (int row = 0; row < side; ++row) {
            for (int col = 0; col < side; ++col) {
                const bool inside = row >= 4 && col >= 4 && row < side - 4 && col < side - 4;
                const int expected = inside ? encoder.Module(col - 4, row - 4) : 255;
                ASSERT_EQ(pixels[row * side + col], expected) << col << "," << row;
            }
        }
    }

    std::filesystem::path dir;
};

TEST_F(QrGenToolTest, WritesSymbolWithQuietZoneAndReportsVersionAndMask)
{
    const std::string path = (dir / "link.png").string();
    const std::string text = "http://app.example.net/client/goappurl.php?g_f=136065";
    const RunResult run = RunQrGen("'" + text + "' '" + path + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    auto encoder = std::make_unique<CQrSymbolEncoder>();
    ASSERT_TRUE(encoder->Encode(CQrSymbolEncoder::LevelQ, 0, 1, -1, text.c_str(), 0));
    EXPECT_EQ(run.output, "version " + std::to_string(encoder->Version()) + " mask " +
                              std::to_string(encoder->Mask()) + "\n");
    ExpectImageOf(path, *encoder);
}

TEST_F(QrGenToolTest, HonoursLevelAndMask)
{
    const std::string path = (dir / "forced.png").string();
    const RunResult run = RunQrGen("'HELLO WORLD' '" + path + "' --level H --mask 5");
    ASSERT_EQ(run.status, 0) << run.output;
    auto encoder = std::make_unique<CQrSymbolEncoder>();
    ASSERT_TRUE(encoder->Encode(CQrSymbolEncoder::LevelH, 0, 1, 5, "HELLO WORLD", 0));
    EXPECT_EQ(run.output, "version " + std::to_string(encoder->Version()) + " mask 5\n");
    ExpectImageOf(path, *encoder);
}

TEST_F(QrGenToolTest, FailsWithMessageAndNoImage)
{
    const std::string path = (dir / "none.png").string();
    const struct {
        std::string arguments;
        const char* message;
    } kFailures[] = {
        {"'' '" + path + "'", "empty"},
        {std::string(3000, 'x') + " '" + path + "' --level L", "does not fit"},
        {"TEXT '" + path + "' --level X", "level"},
        {"TEXT '" + path + "' --mask 9", "mask"},
        {"TEXT", "usage"},
    };
    for (const auto& failure : kFailures) {
        const RunResult run = RunQrGen(failure.arguments);
        EXPECT_NE(run.status, 0) << failure.message;
        EXPECT_NE(run.output.find(failure.message), std::string::npos) << run.output;
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    const RunResult unwritable = RunQrGen("TEXT '" + (dir / "missing" / "x.png").string() + "'");
    EXPECT_NE(unwritable.status, 0);
}

}  // namespace
