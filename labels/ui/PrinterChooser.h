#pragma once
// How a print job gets its printer: the system print dialog for the user, a scripted choice
// (for example a PDF file) in tests and tools.

#include <QString>

class QPrinter;
class QWidget;

namespace vx::labels {

class PrinterChooser {
public:
    virtual ~PrinterChooser() = default;
    // Sets up `printer`; false when the user cancels.
    virtual bool choosePrinter(QPrinter& printer, QWidget* parent) = 0;
};

// The system print dialog: all pages, no selection, no page range; copies and collation are
// the driver's. Printing to a file is offered only on a machine without any printer: there the
// dialog opens on its PDF printer, writing `pdfPath` unless the user names another file, so a
// label can still be printed (instead of failing on a printer that does not exist).
class SystemPrintDialog final : public PrinterChooser {
public:
    explicit SystemPrintDialog(QString pdfPath);
    bool choosePrinter(QPrinter& printer, QWidget* parent) override;

private:
    QString m_pdfPath;
};

// The PDF file proposed for a camera's label where no printer exists: "label-ADDRESS.pdf" in
// the user's documents folder (the home folder when there is none).
QString DefaultLabelPdfPath(const QString& address);

}  // namespace vx::labels
