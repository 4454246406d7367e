// label_screens: draws the device QR dialog and the label dialog (every box ticked) for a sample
// camera and writes them as PNG files into the directory given on the command line:
// qr-dialog.png, label-preview.png and qr-saved.png (the image "下载" saves). Runs offscreen.
#include "labels/DeviceQrImage.h"
#include "labels/GreyImageFile.h"
#include "labels/SavedQrImage.h"
#include "labels/ui/CCloudIDDlg.h"
#include "labels/ui/CDlgReportPrintPreview.h"
#include "labels/ui/PrinterChooser.h"
#include "platform/UserPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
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

    const GreyImage saved = MakeSavedQrImage(qrDialog.qrImage(), qrDialog.caption());
    const std::string savedPath = QFile::encodeName(dir.filePath(QStringLiteral("qr-saved.png"))).toStdString();
    if (WriteGreyImageFile(savedPath, ImageFileFormat::Png, saved) != SaveImageResult::Written) {
        std::fprintf(stderr, "label_screens: cannot write %s\n", savedPath.c_str());
        ok = false;
    }
    return ok ? 0 : 1;
}
