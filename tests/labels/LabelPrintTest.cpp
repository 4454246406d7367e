// The label dialog and its print job: text rules, preview, printing to a PDF file.
#include "QrTestSupport.h"
#include "ScriptedPrompts.h"
#include "support/QtTestApp.h"

#include "labels/DeviceQrImage.h"
#include "labels/DeviceQrLinks.h"
#include "labels/ui/CDlgReportPrintPreview.h"
#include "labels/ui/PrinterChooser.h"
#include "labels/ui/ReportPrint.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace vx;
using namespace vx::labels;

namespace {

// Builds the device used by every test here, with a fixed password, IP address, serial number and
// device type. Expected preview lines and QR texts below are written against these values, so
// changing one here changes many expectations. The cloud ID is a parameter so that a test can pass
// an empty one.
LabelDevice Camera(std::string cloudId = "QV8K2M5T7R")
{
    LabelDevice device;
    device.cloudId = std::move(cloudId);
    device.password = "739105";
    device.ipAddress = "192.168.1.108";
    device.serialNumber = "SN1";
    device.deviceType = "IPC";
    return device;
}

// Prints into a PDF file instead of asking; or cancels.
class PdfPrinter final : public PrinterChooser {
public:
    // Counts each call in asked. An empty path returns false, which the dialog treats like a
    // cancelled print dialog. Otherwise it sends the output to a PDF file at path and returns
    // true. The parent widget is ignored.
    bool choosePrinter(QPrinter& printer, QWidget*) override
    {
        ++asked;
        if (path.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    }
    // File that receives the PDF; leave it empty to make every print request cancel.
    QString path;
    // Number of times the dialog asked for a printer; tests check it is 1 after one press of Print
    // or Enter.
    int asked = 0;
};

// Runs the command through the shell with popen and collects all of its standard output in
// 4096-byte reads until fread returns 0. It returns an empty string if popen fails. The exit
// status from pclose is discarded, so a failing tool shows up only as empty or partial output that
// the callers' expectations then reject.
std::string RunCommand(const std::string& command)
{
    std::string output;
    // Discarding standard error keeps tool warnings out of the text that tests search and parse.
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    pclose(pipe);
    return output;
}

bool HaveTool(const char* name)
{
    // "command -v" exits with 0 only when the name resolves, which lets tests skip instead of fail
    // when poppler-utils are absent.
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A word of a PDF's text with its box, in points from the page's top left (pdftotext -bbox).
struct PdfWord {
    QRectF box;
    QString text;
};

// pdftotext -bbox writes to standard output ("-") and emits one word element per word with its
// corners. The regex captures xMin, yMin, xMax, yMax and the text, and turns the corners into
// origin plus size. For example, xMin 10, yMin 20, xMax 30, yMax 28 gives a 20 x 8 box at (10,
// 20). The quotes keep a path with spaces or non-ASCII characters as one shell argument. The regex
// is static, so it is compiled once.
std::vector<PdfWord> PdfWords(const std::string& pdf)
{
    std::vector<PdfWord> words;
    const QString page = QString::fromStdString(RunCommand("pdftotext -bbox '" + pdf + "' -"));
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = word.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
        words.push_back({QRectF(x0, y0, m.captured(3).toDouble() - x0, m.captured(4).toDouble() - y0), m.captured(5)});
    }
    return words;
}

// A rectangle of the printed page (tenths of a millimetre) in points.
QRectF InPoints(const QRect& units)
{
    // 254 tenths of a millimetre make one inch, or 72 points. For example, 400 units (40 mm)
    // become 400 * 72 / 254 ≈ 113.4 pt.
    const double k = 72.0 / 254.0;
    return QRectF(units.x() * k, units.y() * k, units.width() * k, units.height() * k);
}

// The line pieces of a layout that hold `field` whole.
bool HoldsWhole(const LabelLayout& layout, const QString& field)
{
    // True only when a single line contains the field as a substring, so a field broken across two
    // line pieces counts as not whole.
    for (const PlacedLine& line : layout.lines)
        if (line.text.contains(field))
            return true;
    return false;
}

class LabelPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a new fixture, so asked starts at 0 and dir is a new scratch directory.
        TestApp();
        dir = QrTestSupport::MakeScratchDirectory();
    }
    std::string dir;
    ScriptedPrompts prompts;
    PdfPrinter printer;
};

}  // namespace

// Checks the initial state: all five boxes off, the edits disabled, no preview lines, a QR image
// equal to one built from the label text, and the job defaults.
TEST_F(LabelPrintTest, OpensWithEverythingOffAndTheFieldsDisabled)
{
    CDlgReportPrintPreview dialog(Camera(), prompts, printer);
    EXPECT_EQ(dialog.windowTitle(), "打印标签");
    for (QCheckBox* box : {dialog.modelBox(), dialog.ipBox(), dialog.cloudIdBox(), dialog.appNameBox(),
                           dialog.accountBox()}) {
        EXPECT_FALSE(box->isChecked());
        EXPECT_EQ(box->text(), "是否显示");
    }
    for (QLineEdit* edit : {dialog.modelEdit(), dialog.ipEdit(), dialog.userEdit(), dialog.passwordEdit()})
        EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(dialog.previewLines().isEmpty());
    // Comparing the pixel buffers ties the dialog's code to LabelQrText built from the cloud ID
    // and the password.
    EXPECT_EQ(dialog.qrImage().pixels, MakeDeviceQrImage(LabelQrText("QV8K2M5T7R", "739105")).pixels);
    const ReportPrint& job = dialog.job();
    EXPECT_EQ(job.widthMm(), 40);
    EXPECT_EQ(job.heightMm(), 30);
    EXPECT_EQ(job.copies(), 1);
    EXPECT_EQ(job.fontSize(), "50");
    EXPECT_EQ(job.fontFace(), "宋体");
    const QString initial[] = {"Model:", "IP:", "云ID：", "SN:", "admin", "739105", "", "", "手机APP名:Quorvel"};
    // The loop reads initial by text index, so it needs TextCount to match the nine entries of
    // initial.
    for (int i = 0; i < LabelContent::TextCount; ++i)
        EXPECT_EQ(job.content().text(i), initial[i]) << i;
}

// Ticking a box enables its edit or edits. The lines keep a fixed order (model, IP, cloud ID,
// account, app name) whatever order the boxes were ticked in. A typed value replaces the device
// value, and clearing it brings the device value back.
TEST_F(LabelPrintTest, BoxesAndFieldsMakeTheLines)
{
    CDlgReportPrintPreview dialog(Camera(), prompts, printer);
    dialog.show();
    dialog.modelBox()->setChecked(true);
    EXPECT_TRUE(dialog.modelEdit()->isEnabled());
    QTest::keyClicks(dialog.modelEdit(), "QV-T20");
    dialog.ipBox()->setChecked(true);
    dialog.cloudIdBox()->setChecked(true);
    dialog.accountBox()->setChecked(true);
    EXPECT_TRUE(dialog.userEdit()->isEnabled());
    EXPECT_TRUE(dialog.passwordEdit()->isEnabled());
    dialog.appNameBox()->setChecked(true);
    EXPECT_EQ(dialog.previewLines(), (QStringList{"Model:QV-T20", "IP:192.168.1.108", "云ID：QV8K2M5T7R",
                                                  "U/P:admin 739105", "手机APP名:Quorvel"}));

    QTest::keyClicks(dialog.ipEdit(), "10.0.0.9");
    QTest::keyClicks(dialog.userEdit(), "op");
    EXPECT_EQ(dialog.previewLines()[1], "IP:10.0.0.9");
    // With a user typed and the password edit still empty, the password slot reads NULL rather
    // than the device password.
    EXPECT_EQ(dialog.previewLines()[3], "U/P:op NULL");
    QTest::keyClicks(dialog.passwordEdit(), "s\"1");
    EXPECT_EQ(dialog.previewLines()[3], "U/P:op s\"1");
    dialog.ipEdit()->clear();
    // An emptied IP edit falls back to the device's own address.
    EXPECT_EQ(dialog.previewLines()[1], "IP:192.168.1.108");

    dialog.modelBox()->setChecked(false);
    EXPECT_FALSE(dialog.modelEdit()->isEnabled());
    EXPECT_EQ(dialog.previewLines().first(), "IP:192.168.1.108");
}

// Clearing the user brings back the factory user and the device password. Clearing the password
// too, with the user still empty, leaves NULL for the password. Unticking and ticking the box
// again refills both.
TEST_F(LabelPrintTest, ClearingTheUserRestoresTheFactoryAccount)
{
    CDlgReportPrintPreview dialog(Camera(), prompts, printer);
    dialog.accountBox()->setChecked(true);
    QTest::keyClicks(dialog.userEdit(), "op");
    QTest::keyClicks(dialog.passwordEdit(), "x");
    EXPECT_EQ(dialog.previewLines(), QStringList{"U/P:op x"});
    dialog.userEdit()->clear();
    EXPECT_EQ(dialog.previewLines(), QStringList{"U/P:admin 739105"});
    dialog.passwordEdit()->clear();
    EXPECT_EQ(dialog.previewLines(), QStringList{"U/P:admin NULL"});
    // Ticking the box again with an empty user field restores both.
    dialog.accountBox()->setChecked(false);
    dialog.accountBox()->setChecked(true);
    EXPECT_EQ(dialog.previewLines(), QStringList{"U/P:admin 739105"});
}

// With an empty cloud ID the dialog makes no QR image and shows NULL in the line, without any
// prompt message.
TEST_F(LabelPrintTest, CameraWithoutCloudIdHasNullAndNoCode)
{
    CDlgReportPrintPreview dialog(Camera(""), prompts, printer);
    EXPECT_TRUE(dialog.qrImage().empty());
    dialog.cloudIdBox()->setChecked(true);
    EXPECT_EQ(dialog.previewLines(), QStringList{"云ID：NULL"});
    EXPECT_TRUE(prompts.messages.isEmpty());
}

// A null device and a device of type "HNVR" each return -1 and show one message, in that order. A
// camera runs the dialog modally. The zero-delay timer fires only once the modal loop is running,
// and it closes the dialog so that exec returns Rejected instead of blocking the test.
TEST_F(LabelPrintTest, OpenRefusesNoSelectionAndRecorders)
{
    EXPECT_EQ(CDlgReportPrintPreview::openForDevice(nullptr, prompts, printer, nullptr), -1);
    LabelDevice recorder = Camera();
    recorder.deviceType = "HNVR";
    EXPECT_EQ(CDlgReportPrintPreview::openForDevice(&recorder, prompts, printer, nullptr), -1);
    EXPECT_EQ(prompts.messages, (QStringList{"请先选择打印设备", "设备为NVR，不支持该功能！"}));

    // A camera opens modally; closing it returns.
    QTimer::singleShot(0, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    LabelDevice camera = Camera();
    EXPECT_EQ(CDlgReportPrintPreview::openForDevice(&camera, prompts, printer, nullptr), QDialog::Rejected);
}

// The pixel positions depend on the dialog's fixed geometry. The dark frame runs from (19, 24) to
// (160, 125), the label background is grey 220, and the code has a white border and black finder
// modules. After one box is ticked, more than 20 dark pixels in the band y 45–57 show that the
// text was drawn. Row 62 staying grey shows that no second line was drawn.
TEST_F(LabelPrintTest, PreviewDrawsTheLabelAreaAndCode)
{
    CDlgReportPrintPreview dialog(Camera(), prompts, printer);
    dialog.show();
    QImage shot = dialog.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(19, 24)), QColor(25, 25, 25));
    EXPECT_EQ(QColor(shot.pixel(160, 125)), QColor(25, 25, 25));
    EXPECT_NE(QColor(shot.pixel(161, 126)), QColor(25, 25, 25));
    EXPECT_EQ(QColor(shot.pixel(40, 47)), QColor(220, 220, 220));   // no line without a box
    EXPECT_EQ(QColor(shot.pixel(111, 51)), QColor(255, 255, 255));  // the code's white border
    EXPECT_EQ(QColor(shot.pixel(116, 56)), QColor(0, 0, 0));        // a finder pattern
    dialog.ipBox()->setChecked(true);
    shot = dialog.grab().toImage();
    int dark = 0;
    for (int y = 45; y < 58; ++y)
        for (int x = 30; x < 110; ++x)
            dark += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(dark, 20);
    for (int x = 30; x < 110; ++x)  // nothing drawn below the single line
        EXPECT_EQ(QColor(shot.pixel(x, 62)), QColor(220, 220, 220)) << x;
}

// path is empty here, so choosePrinter returns false. A cancel asks once and is not reported as an
// error.
TEST_F(LabelPrintTest, CancelledPrintDialogPrintsNothing)
{
    CDlgReportPrintPreview dialog(Camera(), prompts, printer);
    QTest::mouseClick(dialog.printButton(), Qt::LeftButton);
    EXPECT_EQ(printer.asked, 1);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

// Prints to a PDF file with a non-ASCII name. The expected text is checked with pdftotext, page
// count and size with pdfinfo, and the code by rasterising the page and decoding it with zbar.
// Each stage skips when its tool is missing.
TEST_F(LabelPrintTest, PrintsToPdfWithTheTickedLinesAndTheCode)
{
    printer.path = QString::fromStdString(dir + "/标签.pdf");
    CDlgReportPrintPreview dialog(Camera(), prompts, printer);
    dialog.show();
    dialog.ipBox()->setChecked(true);
    dialog.accountBox()->setChecked(true);
    dialog.userEdit()->insert("安装员");
    QTest::keyClick(&dialog, Qt::Key_Return);  // Enter prints
    ASSERT_EQ(printer.asked, 1);
    EXPECT_TRUE(prompts.messages.isEmpty());
    // encodeName gives the local 8-bit file-name bytes, so the filesystem check and the shell
    // commands see the same name Qt wrote.
    const std::string pdf = QFile::encodeName(printer.path).toStdString();
    ASSERT_TRUE(std::filesystem::exists(pdf));

    if (!HaveTool("pdftotext") || !HaveTool("pdfinfo") || !HaveTool("pdftoppm"))
        GTEST_SKIP() << "poppler-utils are not installed";
    const std::string quoted = "'" + pdf + "'";
    const std::string text = RunCommand("pdftotext -raw " + quoted + " -");
    EXPECT_NE(text.find("IP:192.168.1.108"), std::string::npos) << text;
    // The password edit was left empty, so NULL is printed in its place.
    EXPECT_NE(text.find("U/P:安装员 NULL"), std::string::npos) << text;
    EXPECT_EQ(text.find("Model:"), std::string::npos) << text;
    EXPECT_EQ(text.find("云ID"), std::string::npos) << text;
    // One page of 40 x 30 mm: 113.4 x 85.0 points.
    const std::string info = RunCommand("pdfinfo " + quoted);
    int pages = 0;
    double width = 0, height = 0;
    const size_t pagesAt = info.find("Pages:");
    const size_t sizeAt = info.find("Page size:");
    ASSERT_NE(pagesAt, std::string::npos) << info;
    ASSERT_NE(sizeAt, std::string::npos) << info;
    // sscanf starts at each found label. If parsing fails, the values stay 0 and the expectations
    // below fail.
    std::sscanf(info.c_str() + pagesAt, "Pages: %d", &pages);
    std::sscanf(info.c_str() + sizeAt, "Page size: %lf x %lf", &width, &height);
    EXPECT_EQ(pages, 1);
    // 40 / 25.4 * 72 ≈ 113.4 pt and 30 / 25.4 * 72 ≈ 85.0 pt, with a tolerance of 1 pt.
    EXPECT_NEAR(width, 40 / 25.4 * 72, 1.0);
    EXPECT_NEAR(height, 30 / 25.4 * 72, 1.0);

    if (!QrTestSupport::ZbarAvailable())
        GTEST_SKIP() << "zbarimg is not installed";
    // -singlefile writes page.png with no page-number suffix, and 600 dpi gives zbar enough
    // resolution to read the modules.
    RunCommand("pdftoppm -r 600 -gray -png -singlefile " + quoted + " '" + dir + "/page'");
    EXPECT_EQ(QrTestSupport::DecodeFileWithZbar(dir + "/page.png"), LabelQrText("QV8K2M5T7R", "739105"));
}

TEST_F(LabelPrintTest, LabelWithoutBoxesHoldsOnlyTheCode)
{
    // Drives ReportPrint without the dialog. With no box ticked, the page should carry only the
    // code.
    ReportPrint job(Camera());
    job.setQrImage(MakeDeviceQrImage(LabelQrText("QV8K2M5T7R", "739105")));
    printer.path = QString::fromStdString(dir + "/code-only.pdf");
    ASSERT_EQ(job.print(printer, nullptr), ReportPrint::Outcome::Printed);
    if (!HaveTool("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    const std::string text = RunCommand("pdftotext -raw '" + dir + "/code-only.pdf' -");
    // Only spaces, newlines and the form feed pdftotext puts after each page may remain, which
    // means no glyphs were printed.
    EXPECT_EQ(text.find_first_not_of(" \n\f"), std::string::npos) << text;
    if (!QrTestSupport::ZbarAvailable())
        GTEST_SKIP() << "zbarimg is not installed";
    RunCommand("pdftoppm -r 600 -gray -png -singlefile '" + dir + "/code-only.pdf' '" + dir + "/page'");
    EXPECT_EQ(QrTestSupport::DecodeFileWithZbar(dir + "/page.png"), LabelQrText("QV8K2M5T7R", "739105"));
}

TEST_F(LabelPrintTest, UnwritablePdfIsReported)
{
    // The directory does not exist, so writing the PDF fails. The failure must come back as
    // exactly one message.
    printer.path = QString::fromStdString(dir + "/没有/label.pdf");
    CDlgReportPrintPreview dialog(Camera(), prompts, printer);
    QTest::mouseClick(dialog.printButton(), Qt::LeftButton);
    EXPECT_EQ(prompts.messages, QStringList{"打印失败"});
}

// The lines lie beside the code, never over it, in the preview and on paper, with every field
// whole and no line smaller than 6 pt, however long the fields are.
TEST_F(LabelPrintTest, TextNeverCoversTheCodeAndEveryFieldStaysWholeAndReadable)
{
    // An empty address, user or password means the device or factory value applies. The expected
    // fields list below mirrors that rule.
    struct Case {
        const char* name;
        QString model, address, user, password;
    } cases[] = {
        {"factory account", "QV-T20", "", "", ""},
        {"long fields", "QV-T20-PRO-4MP", "192.168.100.200", "安装员", "Pa55word!"},
        {"long user", "IPC", "10.0.0.9", "installer-07", "x"},
    };
    for (const Case& c : cases) {
        // The case name labels failures and also names the PDF file, whose spaces rely on the
        // quoting in the pdftotext commands.
        SCOPED_TRACE(c.name);
        printer.path = QString::fromStdString(dir + "/" + c.name + ".pdf");
        CDlgReportPrintPreview dialog(Camera(), prompts, printer);
        dialog.show();
        for (QCheckBox* box : {dialog.modelBox(), dialog.ipBox(), dialog.cloudIdBox(), dialog.accountBox(),
                               dialog.appNameBox()})
            box->setChecked(true);
        dialog.modelEdit()->setText(c.model);
        dialog.ipEdit()->setText(c.address);
        dialog.userEdit()->setText(c.user);
        dialog.passwordEdit()->setText(c.password);
        const QString address = c.address.isEmpty() ? QStringLiteral("192.168.1.108") : c.address;
        const QStringList fields{c.model, address, QStringLiteral("QV8K2M5T7R"),
                                 c.user.isEmpty() ? QStringLiteral("admin") : c.user,
                                 c.password.isEmpty() ? QStringLiteral("739105") : c.password};

        // The preview.
        const LabelLayout preview = dialog.previewLayout();
        EXPECT_TRUE(preview.complete);
        // The preview's pixel size must be at least what LeastPixelsForPoints gives for 6 pt at
        // the dialog's vertical logical DPI.
        EXPECT_GE(preview.pixelSize, LeastPixelsForPoints(6, dialog.logicalDpiY()));
        for (const PlacedLine& line : preview.lines)
            EXPECT_FALSE(line.box.intersects(CDlgReportPrintPreview::kQrArea)) << line.text.toStdString();
        for (const QString& field : fields)
            EXPECT_TRUE(HoldsWhole(preview, field)) << field.toStdString();
        const QImage shot = dialog.grab().toImage();
        // At least one dark pixel inside each placed box shows the line was painted where the
        // layout says, not only computed there.
        for (const PlacedLine& line : preview.lines) {  // each line is drawn where it was placed
            int dark = 0;
            for (int y = line.box.top(); y <= line.box.bottom(); ++y)
                for (int x = line.box.left(); x <= line.box.right(); ++x)
                    dark += qGray(shot.pixel(x, y)) < 100;
            EXPECT_GT(dark, 0) << line.text.toStdString();
        }

        // The page.
        QTest::mouseClick(dialog.printButton(), Qt::LeftButton);
        ASSERT_TRUE(prompts.messages.isEmpty());
        const LabelLayout page = dialog.job().layout();
        EXPECT_TRUE(page.complete);
        // The page layout's pixel size is converted to points with the same 72/254 factor as
        // InPoints. For example, 22 units give about 6.24 pt.
        EXPECT_GE(page.pixelSize * 72.0 / 254.0, 6.0);
        for (const QString& field : fields)
            EXPECT_TRUE(HoldsWhole(page, field)) << field.toStdString();
        // GTEST_SKIP returns from the whole test, so without pdftotext the remaining cases are not
        // run either.
        if (!HaveTool("pdftotext"))
            GTEST_SKIP() << "pdftotext is not installed";
        const std::string pdf = QFile::encodeName(printer.path).toStdString();
        // The code square is converted to points so it can be compared with pdftotext's word
        // boxes, which are also in points.
        const QRectF code = InPoints(dialog.job().codeSquare());
        const std::vector<PdfWord> words = PdfWords(pdf);
        ASSERT_FALSE(words.empty());
        for (const PdfWord& word : words) {
            EXPECT_FALSE(word.box.intersects(code)) << word.text.toStdString();
            // The words' boxes are as high as their font's ascent and descent: 6 pt at least.
            EXPECT_GE(word.box.height(), 6.0) << word.text.toStdString();
        }
        const QString text = QString::fromStdString(RunCommand("pdftotext -raw '" + pdf + "' -"));
        for (const QString& field : fields)
            EXPECT_TRUE(text.contains(field)) << field.toStdString() << " in " << text.toStdString();
    }
}

// Without any printer the print dialog offers its PDF printer, proposed with a file name, so
// the label can be printed to a file instead of failing.
TEST_F(LabelPrintTest, WithoutAPrinterThePrintDialogPrintsToAPdfFile)
{
    // Only a machine with no printers makes the print dialog offer its PDF printer, so other
    // machines skip this test.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has printers";
    const QString path = QString::fromStdString(dir + "/label-192.168.1.108.pdf");
    SystemPrintDialog system(path);
    CDlgReportPrintPreview dialog(Camera(), prompts, system);
    dialog.show();
    dialog.ipBox()->setChecked(true);
    bool offered = false;
    // Runs once the print dialog's modal loop starts. It records whether printing to a file as PDF
    // is preselected, then accepts. Any other modal widget is closed so that the test cannot hang.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* print = qobject_cast<QPrintDialog*>(modal);
        if (print)
            offered = print->testOption(QAbstractPrintDialog::PrintToFile) &&
                      print->printer()->outputFormat() == QPrinter::PdfFormat;
        if (print)
            print->accept(); // the user presses "Print" as offered
        else if (modal)
            modal->close();
    });
    QTest::mouseClick(dialog.printButton(), Qt::LeftButton);
    EXPECT_TRUE(offered);
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(", ").toStdString();
    ASSERT_TRUE(QFile::exists(path));
    if (!HaveTool("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    const std::string text = RunCommand("pdftotext -raw '" + QFile::encodeName(path).toStdString() + "' -");
    EXPECT_NE(text.find("192.168.1.108"), std::string::npos) << text;
    // The proposed file name is "label-", then the address, then ".pdf".
    EXPECT_EQ(DefaultLabelPdfPath("10.0.0.9").section('/', -1), "label-10.0.0.9.pdf");
}
