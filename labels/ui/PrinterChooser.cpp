/*
 * Implements the system print dialog chooser and the default PDF path for a label. When no printer
 * is installed, the QPrinter is switched to PDF output at the stored path before the dialog opens.
 */
#include "labels/ui/PrinterChooser.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QDir>

namespace vx::labels {

SystemPrintDialog::SystemPrintDialog(QString pdfPath) : m_pdfPath(std::move(pdfPath)) {}

bool SystemPrintDialog::choosePrinter(QPrinter& printer, QWidget* parent)
{
    printer.setPrintRange(QPrinter::AllPages);
    QAbstractPrintDialog::PrintDialogOptions options =
        QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies;
    // With no installed printer, the dialog offers printing to a file and starts on the PDF
    // output.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        options |= QAbstractPrintDialog::PrintToFile;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_pdfPath);
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(options);
    return dialog.exec() == QDialog::Accepted;
}

QString DefaultLabelPdfPath(const QString& address)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("label-%1.pdf").arg(address.isEmpty() ? QStringLiteral("camera") : address));
}

}  // namespace vx::labels
