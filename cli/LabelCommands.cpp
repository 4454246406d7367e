/*
 * Makes a camera's QR image or label with the labels core. WriteQr encodes the cloud ID and
 * password, adds the caption and saves the image in the format the file name picks. PrintLabel
 * paints the label page into a PDF. WriteCloudIdQr needs no camera and uses the default label
 * password. RunLabelCommand finds the row by serial number, refuses recorders (and, for `qr`, a
 * camera without a cloud ID), then calls one of the two and prints the written path.
 */
#include "cli/LabelCommands.h"

#include "core/DeviceLabels.h"
#include "cli/PrintableText.h"
#include "cli/StationSession.h"
#include "discovery/DeviceTable.h"
#include "labels/DeviceQrImage.h"
#include "labels/DeviceQrLinks.h"
#include "labels/GreyImageFile.h"
#include "labels/LabelContent.h"
#include "labels/LabelPage.h"
#include "labels/SavedQrImage.h"

#include <QFile>
#include <QPdfWriter>

namespace vx::cli {
namespace {

int WriteQr(const vx::labels::LabelDevice& device, const std::string& path, std::FILE* err)
{
    const vx::labels::GreyImage code =
        vx::labels::MakeDeviceQrImage(vx::labels::DeviceDialogQrText(device.cloudId, device.password));
    // An empty image means the text did not fit in any QR code, so nothing is saved.
    if (code.empty()) {
        std::fprintf(err, "vexmund-cli: the cloud ID %s does not fit in a QR code\n",
                     PrintableText(device.cloudId).c_str());
        return ExitFailure;
    }
    const vx::labels::GreyImage saved = vx::labels::MakeSavedQrImage(code, vx::labels::CloudIdCaption(device.cloudId));
    std::string error;
    // NoFormat means the name's extension chose no format, so it returns a usage status. Failed
    // falls out of the switch to print the writer's own error.
    switch (vx::labels::WriteGreyImageFile(path, vx::labels::ChooseImageFileFormat(path), saved, &error)) {
    case vx::labels::SaveImageResult::Written:
        return ExitSuccess;
    case vx::labels::SaveImageResult::NoFormat:
        std::fprintf(err, "vexmund-cli: %s: no image format for this name (.bmp .png .jpg .gif .tif)\n",
                     PrintableText(path).c_str());
        return ExitUsage;
    case vx::labels::SaveImageResult::Failed:
        break;
    }
    std::fprintf(err, "vexmund-cli: %s: %s\n", PrintableText(path).c_str(), PrintableText(error).c_str());
    return ExitFailure;
}

// The label as the dialog prints it with the model, address, cloud ID and account lines ticked.
int PrintLabel(const vx::labels::LabelDevice& device, const std::string& path, std::FILE* err)
{
    vx::labels::LabelPage job(device);
    job.content().setModel(QString::fromLocal8Bit(device.deviceType.c_str()));
    job.content().setIp(QString());
    job.content().takeCloudId();
    vx::labels::LabelFlags flags;
    flags.model = flags.ip = flags.cloudId = flags.account = true;
    job.setFlags(flags);
    // A camera without a cloud ID still gets a label, just with no QR image on it.
    if (!device.cloudId.empty())
        job.setQrImage(vx::labels::MakeDeviceQrImage(vx::labels::LabelQrText(device.cloudId, device.password)));
    // The PDF as the print dialog's PDF printer writes it: 1200 dots per inch, titled "print".
    QPdfWriter pdf(QFile::decodeName(path.c_str()));
    pdf.setResolution(1200);
    pdf.setTitle(QStringLiteral("print"));
    // A false result from painting is reported as a file that cannot be written, since the PDF
    // writer gives no reason.
    if (!job.paintOn(pdf)) {
        std::fprintf(err, "vexmund-cli: %s cannot be written\n", PrintableText(path).c_str());
        return ExitFailure;
    }
    return ExitSuccess;
}

} // namespace

int WriteCloudIdQr(const CliOptions& options, std::FILE* err)
{
    vx::labels::LabelDevice device;
    device.cloudId = options.cloudId;
    // With no camera to read, the code uses the default label password.
    device.password = vx::labels::kDefaultLabelPassword;
    return WriteQr(device, options.out, err);
}

int RunLabelCommand(const CliOptions& options, vx::discovery::DeviceTable& table, std::FILE* out, std::FILE* err)
{
    // Only the first serial is used, and the list must not be empty here.
    const std::string& serial = options.serials.front();
    for (int row = 0; row < table.RowCount(); ++row) {
        const DevicePtr device = table.RowDevice(row);
        // Null rows are skipped, and the serial is compared in its record form, so it matches what
        // the record shows.
        if (!device || RecordText(*device, device->serialNumber) != serial)
            continue;
        const vx::labels::LabelDevice values = vx::core::LabelDeviceOf(*device);
        if (vx::labels::IsRecorder(values)) {
            std::fprintf(err, "vexmund-cli: %s is a recorder: it has no QR code or label\n",
                         PrintableText(serial).c_str());
            return ExitFailure;
        }
        // Only `qr` needs a cloud ID; `label` can go on without one.
        if (options.command == "qr" && values.cloudId.empty()) {
            std::fprintf(err, "vexmund-cli: %s has no cloud ID\n", PrintableText(serial).c_str());
            return ExitFailure;
        }
        const int status =
            options.command == "qr" ? WriteQr(values, options.out, err) : PrintLabel(values, options.pdf, err);
        if (status == ExitSuccess)
            std::fprintf(out, "%s\n", PrintableText(options.command == "qr" ? options.out : options.pdf).c_str());
        return status;
    }
    std::fprintf(err, "vexmund-cli: no camera with the serial number %s\n", PrintableText(serial).c_str());
    // No row held the serial, so it exits with its own no-camera status.
    return ExitNoCamera;
}

} // namespace vx::cli
