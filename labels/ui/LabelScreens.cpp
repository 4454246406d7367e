// label_screens: draws the device QR dialog and the label dialog (every box ticked) for a sample
// camera and writes them as PNG files into the directory given on the command line:
// qr-dialog.png, label-preview.png, label-printed.png (the page as printed, one pixel per
// tenth of a millimetre) and qr-saved.png (the image "下载" saves). Runs offscreen.
#include "labels/DeviceQrImage.h"
#include "labels/GreyImageFile.h"
#include "labels/SavedQrImage.h"
#include "labels/ui/CCloudIDDlg.h"
#include "labels/ui/CDlgReportPrintPreview.h"
#include "labels/ui/PrinterChooser.h"
#include "labels/ui/ReportPrint.h"
#include "platform/UserPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace vx::labels;

// Screens need no answers: every question is declined and messages go to stderr.
class SilentPrompts final : public vx::platform::UserPrompts {
public:
    void showMessage(const QString& text, const QString&) override
    {
        std::fprintf(stderr, "label_screens: %s\n", text.toLocal8Bit().constData());
    }
    bool ask(vx::platform::Question) override { return false; }
    QString chooseOpenFile(const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&) override { return {}; }
};

class NoPrinter final : public PrinterChooser {
public:
    bool choosePrinter(QPrinter&, QWidget*) override { return false; }
};

bool Save(QWidget& window, const QString& path)
{
    if (window.grab().save(path, "PNG"))
        return true;
    std::fprintf(stderr, "label_screens: cannot write %s\n", QFile::encodeName(path).constData());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: label_screens DIR\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "label_screens: cannot create %s\n", argv[1]);
        return 1;
    }

    LabelDevice camera;
    camera.cloudId = "QV8K2M5T7R";
    camera.password = "739105";
    camera.ipAddress = "192.168.1.108";
    camera.serialNumber = "SN20260512001";
    camera.deviceType = "IPC";

    SilentPrompts prompts;
    NoPrinter printers;
    bool ok = true;

    CCloudIDDlg qrDialog(prompts);
    qrDialog.showForDevice(camera);
    ok = Save(qrDialog, dir.filePath(QStringLiteral("qr-dialog.png"))) && ok;

    CDlgReportPrintPreview labelDialog(camera, prompts, printers);
    labelDialog.show();
    for (QCheckBox* box : {labelDialog.modelBox(), labelDialog.ipBox(), labelDialog.cloudIdBox(),
                           labelDialog.appNameBox(), labelDialog.accountBox()})
        box->setChecked(true);
    labelDialog.modelEdit()->setText(QStringLiteral("QV-T20"));
    ok = Save(labelDialog, dir.filePath(QStringLiteral("label-preview.png"))) && ok;

    // The printed label as the job draws it, at 10 pixels per millimetre (one per unit).
    ReportPrint job(camera);
    job.content().setModel(QStringLiteral("QV-T20"));
    job.content().setIp(QString());
    job.content().takeCloudId();
    job.setFlags(labelDialog.flags());
    job.setQrImage(labelDialog.qrImage());
    QImage page(job.widthMm() * 10, job.heightMm() * 10, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        job.paintPage(painter);
    }
    ok = page.save(dir.filePath(QStringLiteral("label-printed.png")), "PNG") && ok;

    const GreyImage saved = MakeSavedQrImage(qrDialog.qrImage(), qrDialog.caption());
    const std::string savedPath = QFile::encodeName(dir.filePath(QStringLiteral("qr-saved.png"))).toStdString();
    if (WriteGreyImageFile(savedPath, ImageFileFormat::Png, saved) != SaveImageResult::Written) {
        std::fprintf(stderr, "label_screens: cannot write %s\n", savedPath.c_str());
        ok = false;
    }
    return ok ? 0 : 1;
}
