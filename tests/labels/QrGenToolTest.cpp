// The qrgen command-line tool, run as a user would.
#include "QrTestSupport.h"

#include "labels/DeviceQrImage.h"
#include "labels/DeviceQrLinks.h"
#include "labels/QrSymbolEncoder.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// Exit status and combined output of one qrgen run. status stays -1 when the process could not be
// started or did not exit normally.
struct RunResult {
    int status = -1;
    std::string output;
};

// With errors false, only standard output is captured.
RunResult RunQrGen(const std::string& arguments, bool errors = true)
{
    // The arguments go to the shell as written, so callers quote texts and paths themselves.
    // Standard error is either merged into the output or discarded.
    const std::string command =
        std::string(VEXMUND_BINARY_DIR) + "/bin/qrgen " + arguments + (errors ? " 2>&1" : " 2>/dev/null");
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[512];
    size_t got;
    // Reads until end of file so the whole output is kept; pclose then waits for the process and
    // yields its wait status.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Grey pixels decoded from a PNG, one byte per pixel in rows without padding. read is false if
// opening or decoding failed.
struct PngPixels {
    bool read = false;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> grey;
};

PngPixels ReadGreyPng(const std::string& path)
{
    PngPixels result;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    // The simplified libpng API reads the header first. Setting format to gray afterwards makes
    // libpng convert any colour type to one grey byte per pixel.
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return result;
    png.format = PNG_FORMAT_GRAY;
    result.width = static_cast<int>(png.width);
    result.height = static_cast<int>(png.height);
    // PNG_IMAGE_SIZE takes the buffer size from the width, the height and the gray format just
    // set.
    result.grey.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means rows are packed at width bytes.
    result.read = png_image_finish_read(&png, nullptr, result.grey.data(), 0, nullptr) != 0;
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
        const PngPixels png = ReadGreyPng(path);
        ASSERT_TRUE(png.read);
        const std::vector<uint8_t>& pixels = png.grey;
        // The tool adds a 4-module white border on each side and writes one pixel per module. A
        // 21-module symbol gives a 29-pixel image, whose pixel (4, 4) is module (0, 0).
        const int side = encoder.SymbolSize() + 8;
        ASSERT_EQ(png.width, side);
        ASSERT_EQ(png.height, side);
        for (int row = 0; row < side; ++row) {
            for (int col = 0; col < side; ++col) {
                const bool inside = row >= 4 && col >= 4 && row < side - 4 && col < side - 4;
                // Border pixels must be 255, and inner pixels must equal the encoder's module
                // value, which is 0 or 255.
                const int expected = inside ? encoder.Module(col - 4, row - 4) : 255;
                ASSERT_EQ(pixels[row * side + col], expected) << col << "," << row;
            }
        }
    }

    std::filesystem::path dir;
};

std::string FirstLine(const std::string& text)
{
    // If the text has no newline, find returns npos and the whole text is returned.
    return text.substr(0, text.find('\n'));
}

std::string FileStart(const std::filesystem::path& path, size_t count)
{
    // Returns at most count bytes: fewer when the file is shorter, and an empty string when it
    // cannot be opened.
    std::string bytes(count, '\0');
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return {};
    bytes.resize(std::fread(bytes.data(), 1, count, file));
    std::fclose(file);
    return bytes;
}

TEST_F(QrGenToolTest, WritesSymbolWithQuietZoneAndReportsVersionAndMask)
{
    const std::string path = (dir / "link.png").string();
    const std::string text = "http://app.example.net/client/goappurl.php?g_f=136065";
    const RunResult run = RunQrGen("'" + text + "' '" + path + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    auto encoder = std::make_unique<CQrSymbolEncoder>();
    // The arguments are level Q; version 0 with extension, so the smallest fitting version is
    // chosen; mask -1, so the encoder picks one; and length 0, so the text runs to its terminating
    // zero. The tool run without options must agree with this.
    ASSERT_TRUE(encoder->Encode(CQrSymbolEncoder::LevelQ, 0, 1, -1, text.c_str(), 0));
    EXPECT_EQ(run.output, "version " + std::to_string(encoder->Version()) + " mask " +
                              std::to_string(encoder->Mask()) + "\n");
    ExpectImageOf(path, *encoder);
}

TEST_F(QrGenToolTest, HonoursLevelAndMask)
{
    const std::string path = (dir / "forced.png").string();
    // The forced mask 5 must show up unchanged in the report, while the version still comes from
    // the text.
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
    // Each failure must exit non-zero, print a message containing the given word and leave no
    // image. The last case lacks the output path.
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
    // A path inside a missing directory only has to fail; no message is checked.
    const RunResult unwritable = RunQrGen("TEXT '" + (dir / "missing" / "x.png").string() + "'");
    EXPECT_NE(unwritable.status, 0);
}

TEST_F(QrGenToolTest, LinkModeWritesTheDialogsImage)
{
    const std::string path = (dir / "shown.png").string();
    // With --link, the two texts after it are the cloud ID and the password, here empty. The first
    // output line is the link that the dialog would encode.
    const RunResult run = RunQrGen("--link QV8K2M5T7R '' '" + path + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string link = vx::labels::DeviceDialogQrText("QV8K2M5T7R", "");
    EXPECT_EQ(FirstLine(run.output), link);
    // An empty password still leaves "admin:@" + cloud ID in the parameter: 6 + 2 * 17 characters.
    EXPECT_EQ(link.size() - link.rfind("s=") - 2, 6u + 2u * std::string("admin:@QV8K2M5T7R").size());

    const vx::labels::GreyImage expected = vx::labels::MakeDeviceQrImage(link);
    const PngPixels png = ReadGreyPng(path);
    ASSERT_TRUE(png.read);
    // The written PNG must match the dialog's image pixel for pixel, not just the bare symbol.
    EXPECT_EQ(png.width, expected.width);
    EXPECT_EQ(png.height, expected.height);
    EXPECT_EQ(png.grey, expected.pixels);
}

TEST_F(QrGenToolTest, LinkModeTakesUtf8TextsIntoTheCodePage)
{
    // Standard error is discarded, so only the link reaches the first output line. The UTF-8 texts
    // must come out converted with Utf8ToAnsi before they form the link.
    const RunResult run = RunQrGen("--link '云ID\"1' '密码' '" + (dir / "gbk.png").string() + "'", false);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(FirstLine(run.output), vx::labels::DeviceDialogQrText(vx::platform::Utf8ToAnsi("云ID\"1"),
                                                                    vx::platform::Utf8ToAnsi("密码")));
}

TEST_F(QrGenToolTest, LinkModeSavesAsTheDialogWould)
{
    std::filesystem::create_directories(dir / "bmp");
    std::filesystem::create_directories(dir / "二维码");
    // Each expected file start is the signature of the chosen format. A lower-case format name
    // anywhere in the path picks the format, so the "bmp" directory yields a BMP, while ".PNG" and
    // ".jpeg" are refused.
    const struct {
        std::filesystem::path path;
        std::string magic;  // empty: the dialog writes nothing
    } kCases[] = {
        {dir / "qr.bmp", "BM"},
        {dir / "bmp" / "qr.png", "BM"},
        {dir / "qr.gif", "GIF8"},
        {dir / "qr.jpg", "\xff\xd8\xff"},
        {dir / "二维码" / "qr.png", "\x89PNG"},
        {dir / "qr.tif", std::string("II*\0", 4)},
        {dir / "qr.PNG", ""},
        {dir / "qr.jpeg", ""},
    };
    const std::string link = vx::labels::DeviceDialogQrText("QV8K2M5T7R", "739105");
    for (const auto& c : kCases) {
        // The --link image path and the --save path are separate files; only the save path changes
        // between cases.
        const RunResult run =
            RunQrGen("--link QV8K2M5T7R 739105 '" + (dir / "shown.png").string() + "' --save '" + c.path.string() + "'");
        // The link is printed even when the save is refused.
        EXPECT_EQ(FirstLine(run.output), link) << c.path;
        if (c.magic.empty()) {
            EXPECT_NE(run.status, 0) << c.path;
            EXPECT_NE(run.output.find("nothing written"), std::string::npos) << run.output;
            EXPECT_FALSE(std::filesystem::exists(c.path));
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(FileStart(c.path, c.magic.size()), c.magic) << c.path;
        // Decoding is checked only when zbarimg is installed; the signature checks run regardless.
        if (QrTestSupport::ZbarAvailable()) {
            EXPECT_EQ(QrTestSupport::DecodeFileWithZbar(c.path.string()), link) << c.path;
        }
    }
}

TEST_F(QrGenToolTest, LinkModeRefusesWhatTheDialogRefuses)
{
    const std::string path = (dir / "none.png").string();
    const RunResult noCloudId = RunQrGen("--link '' 739105 '" + path + "'");
    // Exit status 1 marks a refused or failed run. Status 2, below, marks a usage error such as a
    // missing output path or an unknown option.
    EXPECT_EQ(noCloudId.status, 1);
    EXPECT_NE(noCloudId.output.find("cloud ID is empty"), std::string::npos) << noCloudId.output;
    // A 4000-character password yields no image, just as the dialog shows no code for it.
    const RunResult tooLong = RunQrGen("--link ID " + std::string(4000, 'p') + " '" + path + "'", false);
    EXPECT_EQ(tooLong.status, 1);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(RunQrGen("--link ID pw").status, 2);
    EXPECT_EQ(RunQrGen("--link ID pw '" + path + "' --keep x").status, 2);
    const RunResult unwritable =
        RunQrGen("--link ID pw '" + path + "' --save '" + (dir / "missing" / "x.png").string() + "'");
    EXPECT_EQ(unwritable.status, 1);
    // The error names the save path that could not be written.
    EXPECT_NE(unwritable.output.find("missing/x.png"), std::string::npos) << unwritable.output;
}

}  // namespace
