// The device QR dialog, driven as a user would: show for a camera, browse, save.
#include "QrTestSupport.h"
#include "ScriptedPrompts.h"
#include "support/QtTestApp.h"

#include "labels/DeviceQrImage.h"
#include "labels/DeviceQrLinks.h"
#include "labels/ImageFileFormat.h"
#include "labels/SavedQrImage.h"
#include "labels/ui/CCloudIDDlg.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>

using namespace vx;
using namespace vx::labels;

namespace {

// Builds a camera record with a fixed IP address and the type "IPC", which showForDevice accepts.
// The default cloud ID and password fit a code. Tests pass other texts to reach the refusals and
// failures.
LabelDevice Camera(std::string cloudId = "QV8K2M5T7R", std::string password = "739105")
{
    LabelDevice device;
    device.cloudId = std::move(cloudId);
    device.password = std::move(password);
    device.ipAddress = "192.168.1.108";
    device.deviceType = "IPC";
    return device;
}

// QString::fromStdString reads the bytes as UTF-8, so paths with Chinese directory names reach the
// dialog unchanged.
QString Utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

class QrDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        // Each test gets its own scratch directory, so files written by one test cannot satisfy
        // another test's existence checks.
        dir = QrTestSupport::MakeScratchDirectory();
    }
    // Chooses `path` through "浏览" and presses "下载".
    void SaveAs(CCloudIDDlg& dialog, const QString& path)
    {
        // The scripted prompt answers the save dialog opened by the browse button with this path.
        // An empty answer acts as a cancel.
        prompts.saveAnswer = path;
        QTest::mouseClick(dialog.browseButton(), Qt::LeftButton);
        QTest::mouseClick(dialog.downloadButton(), Qt::LeftButton);
    }
    std::string dir;
    // One scripted prompt object is handed to every dialog. It supplies the save-dialog answer and
    // records each caption, suggestion, filter and message shown, which the tests then compare.
    ScriptedPrompts prompts;
};

}  // namespace

TEST_F(QrDialogTest, ShowsTheCodeOfTheCamera)
{
    CCloudIDDlg dialog(prompts);
    EXPECT_EQ(dialog.windowTitle(), "设备二维码");
    // Stale text in the path box shows that showing a device clears any earlier choice.
    dialog.pathEdit()->setText("stale");
    ASSERT_TRUE(dialog.showForDevice(Camera()));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.pathEdit()->text().isEmpty());
    EXPECT_TRUE(dialog.pathEdit()->isReadOnly());
    EXPECT_EQ(dialog.caption(), "云ID：QV8K2M5T7R");
    // The expected image is built by the same library calls from the camera's cloud ID and
    // password, so the dialog must hold exactly that grid.
    const GreyImage expected = MakeDeviceQrImage(DeviceDialogQrText("QV8K2M5T7R", "739105"));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(dialog.qrImage().pixels, expected.pixels);
    // A successful show raises no message box.
    EXPECT_TRUE(prompts.messages.isEmpty());

    // The painted window holds the code stretched into (90, 30) .. (346, 286).
    const QImage shot = dialog.grab().toImage().convertToFormat(QImage::Format_Grayscale8);
    // scale appears only in the failure output, to help read a mismatch.
    const int scale = 256 / expected.width;
    for (int i = 0; i < expected.width; ++i) {
        // Each sample falls in the middle of module i once the width modules are stretched across
        // 256 pixels, walking the diagonal. With a width of 25, module 0 is sampled at offset
        // 128/25 = 5 and module 24 at (6144 + 128)/25 = 250.
        const int x = CCloudIDDlg::kImageLeft + (i * 256 + 128) / expected.width;
        const int y = CCloudIDDlg::kImageTop + (i * 256 + 128) / expected.width;
        // Only dark versus light is compared, with 128 as the threshold, so smoothing at module
        // edges does not matter.
        ASSERT_EQ(qGray(shot.pixel(x, y)) < 128, expected.at(i, i) < 128) << i << " scale " << scale;
    }
}

TEST_F(QrDialogTest, CamerasWithoutCodeOpenNothing)
{
    CCloudIDDlg dialog(prompts);
    // An empty cloud ID is refused silently, with no window and no message.
    EXPECT_FALSE(dialog.showForDevice(Camera("")));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(prompts.messages.isEmpty());

    LabelDevice recorder = Camera();
    // A type starting with NVR is refused with a message, unlike the empty cloud ID above.
    recorder.deviceType = "NVR-16";
    EXPECT_FALSE(dialog.showForDevice(recorder));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(prompts.messages, QStringList{"设备为NVR，不支持该功能！"});
}

TEST_F(QrDialogTest, LoginTooLongForAnyCodeReplacesTheOldCodeAndSaysSo)
{
    CCloudIDDlg dialog(prompts);
    ASSERT_TRUE(dialog.showForDevice(Camera()));
    ASSERT_FALSE(dialog.qrImage().empty());
    // showForDevice still returns true for a login too long to encode. The old image is dropped,
    // so the dialog does not keep showing the previous device's code.
    EXPECT_TRUE(dialog.showForDevice(Camera("LONG", std::string(4000, 'p'))));
    EXPECT_TRUE(dialog.qrImage().empty());
    EXPECT_EQ(prompts.messages, QStringList{"二维码生成失败"});
    // Saving then writes nothing and says so.
    SaveAs(dialog, Utf8(dir + "/long.png"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/long.png"));
    // The second message comes from the save attempt, added to the generation failure reported
    // above.
    EXPECT_EQ(prompts.messages.size(), 2);
}

TEST_F(QrDialogTest, BrowseProposesTheCloudIdWithTheImageFilter)
{
    CCloudIDDlg dialog(prompts);
    // The cloud ID holds a slash, a backslash and a quote, to see which characters the suggested
    // file name replaces.
    ASSERT_TRUE(dialog.showForDevice(Camera("a/b\\c\"d")));
    prompts.saveAnswer = Utf8(dir + "/qr");
    QTest::mouseClick(dialog.browseButton(), Qt::LeftButton);
    EXPECT_EQ(prompts.saveCaption, "另存为");
    // Slash and backslash both become underscores, while the quote is kept.
    EXPECT_EQ(prompts.saveSuggestion, "a_b_c\"d");
    EXPECT_EQ(prompts.saveFilter, "BMP(*.bmp);;GIF(*.gif);;JPEG(*.jpg);;PNG(*.png);;TIF(*.tif)");
    // The default extension is bmp.
    EXPECT_EQ(dialog.pathEdit()->text(), Utf8(dir + "/qr.bmp"));
    // Cancelling keeps the chosen path.
    prompts.saveAnswer.clear();
    QTest::mouseClick(dialog.browseButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.pathEdit()->text(), Utf8(dir + "/qr.bmp"));
}

TEST_F(QrDialogTest, SavingWithoutPathAsksForOne)
{
    CCloudIDDlg dialog(prompts);
    ASSERT_TRUE(dialog.showForDevice(Camera()));
    // Pressing download before any browse leaves the path box empty, and this is reported instead
    // of saving.
    QTest::mouseClick(dialog.downloadButton(), Qt::LeftButton);
    EXPECT_EQ(prompts.messages, QStringList{"请选择保存路径"});
}

TEST_F(QrDialogTest, FormatFollowsTheCaseSensitiveSearch)
{
    // Each case pairs a path under the scratch directory with the format an independent reader
    // detects. The upper-case ".PNG" matches no lower-case name, and the "bmp" directory makes a
    // .png file a BMP.
    struct Case {
        const char* relative;
        const char* readerFormat;  // what an independent reader finds; null: nothing written
    } cases[] = {
        {"/qr.PNG", nullptr},
        {"/bmp/qr.png", "bmp"},
        {"/qr.gif", "gif"},
        {"/qr.jpg", "jpeg"},
        {"/qr.png", "png"},
        {"/二维码 \"云\"/qr.png", "png"},
        {"/qr.tif", "tiff"},
    };
    // These parent directories must exist, or those saves would fail as write errors rather than
    // show the format choice.
    std::filesystem::create_directories(dir + "/bmp");
    std::filesystem::create_directories(dir + "/二维码 \"云\"");
    CCloudIDDlg dialog(prompts);
    ASSERT_TRUE(dialog.showForDevice(Camera()));
    for (const Case& c : cases) {
        // Messages are cleared per case, so each save is judged only by its own prompts.
        prompts.messages.clear();
        const std::string path = dir + c.relative;
        SaveAs(dialog, Utf8(path));
        if (c.readerFormat == nullptr) {
            // u8path keeps the UTF-8 bytes of the path intact whatever the locale.
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(path))) << path;
            ASSERT_EQ(prompts.messages.size(), 1) << path;
            // Only the start of the message is compared with the string-table text.
            EXPECT_TRUE(prompts.messages[0].startsWith(res::LoadText(ids::ImageFormatUnknown))) << path;
            continue;
        }
        EXPECT_TRUE(prompts.messages.isEmpty()) << path;
        // TIFF files are checked only by their first two bytes, the little-endian "II" byte-order
        // mark, not through QImageReader.
        if (std::string(c.readerFormat) == "tiff") {
            std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
            char magic[4] = {};
            in.read(magic, 4);
            EXPECT_EQ(std::string(magic, 2), "II") << path;
            continue;
        }
        QImageReader reader(Utf8(path));
        // Deciding the format from content makes the reader ignore the extension, which is how the
        // .png under "bmp" is seen to be a BMP.
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format().toStdString(), c.readerFormat) << path;
        const QImage image = reader.read();
        // Every readable saved image is 256 by 256 pixels.
        EXPECT_EQ(image.size(), QSize(256, 256)) << path;
    }
}

TEST_F(QrDialogTest, SavedCopyHasTheRedCaptionAndDecodes)
{
    if (!QrTestSupport::ZbarAvailable())
        GTEST_SKIP() << "zbarimg is not installed";
    CCloudIDDlg dialog(prompts);
    // The password mixes both quote kinds and a non-ASCII character, so the decoded link shows
    // they survive into every saved format.
    const std::string password = "p\"w'云";
    ASSERT_TRUE(dialog.showForDevice(Camera("QV8K2M5T7R", password)));
    for (const char* name : {"/qr.bmp", "/qr.gif", "/qr.jpg", "/qr.png", "/qr.tif"}) {
        const std::string path = dir + name;
        SaveAs(dialog, Utf8(path));
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        // zbarimg reads the saved file back and must give the same text the dialog encodes.
        EXPECT_EQ(QrTestSupport::DecodeFileWithZbar(path), DeviceDialogQrText("QV8K2M5T7R", password)) << path;
    }
    EXPECT_TRUE(prompts.messages.isEmpty());

    // The caption: grey 85 glyph pixels in the bottom rows, centred, none above the code's border.
    QImage png(Utf8(dir + "/qr.png"));
    ASSERT_EQ(png.size(), QSize(256, 256));
    // left starts past the right edge and right before the left edge, so any caption pixel found
    // narrows the box. count stays 0 if none is found.
    int left = 256, right = -1, top = 256, count = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (qGray(png.pixel(x, y)) == 85) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                ++count;
            }
    EXPECT_GT(count, 50);
    // The topmost caption pixel must lie in the bottom 16 rows.
    EXPECT_GE(top, 256 - 16);
    // The midpoint of the leftmost and rightmost caption pixels must lie within 6 pixels of the
    // image centre.
    EXPECT_NEAR((left + right) / 2.0, 128.0, 6.0);
}

TEST_F(QrDialogTest, WriteFailuresAreReported)
{
    // A regular file named plain-file makes the second path fail, because it is used as a
    // directory.
    std::ofstream(dir + "/plain-file") << "x";
    CCloudIDDlg dialog(prompts);
    ASSERT_TRUE(dialog.showForDevice(Camera()));
    for (const std::string& path : {dir + "/没有的文件夹/qr.png", dir + "/plain-file/qr.bmp"}) {
        prompts.messages.clear();
        SaveAs(dialog, Utf8(path));
        ASSERT_EQ(prompts.messages.size(), 1) << path;
        EXPECT_TRUE(prompts.messages[0].startsWith(res::LoadText(ids::ImageSaveFailed))) << path;
        // Besides the string-table prefix, the failure message carries the full path the user
        // chose.
        EXPECT_TRUE(prompts.messages[0].contains(Utf8(path))) << path;
    }
}

TEST_F(QrDialogTest, ClosingDropsTheImage)
{
    CCloudIDDlg dialog(prompts);
    ASSERT_TRUE(dialog.showForDevice(Camera()));
    // Closing the window, like Escape below, drops the held image, so each later show builds a new
    // one.
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.qrImage().empty());
    ASSERT_TRUE(dialog.showForDevice(Camera("OTHER")));
    EXPECT_FALSE(dialog.qrImage().empty());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.qrImage().empty());
}

TEST_F(QrDialogTest, HostileTextsNeverCrash)
{
    // Quotes, GBK, characters GBK lacks (already '?' in the record's code page), long texts.
    const std::string texts[] = {"\"'\\", "\xd4\xc6ID", "?\xff\x80", std::string(700, '\xa1'), std::string(1, '\0')};
    CCloudIDDlg dialog(prompts);
    for (const std::string& text : texts) {
        // The return value is ignored: each text may be shown or refused, and the test only needs
        // no crash.
        dialog.showForDevice(Camera(text, text));
        // Grabbing forces the dialog to paint whatever it holds, including an empty image.
        dialog.grab();
        const GreyImage saved = MakeSavedQrImage(dialog.qrImage(), dialog.caption());
        // The saved copy with its caption is empty exactly when the dialog holds no image.
        EXPECT_EQ(saved.empty(), dialog.qrImage().empty());
    }
}
