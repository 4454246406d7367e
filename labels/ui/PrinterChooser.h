#pragma once
// How a print job gets its printer: the system print dialog for the user, a scripted choice
// (for example a PDF file) in tests and tools.

class QPrinter;
class QWidget;

namespace vx::labels {

class PrinterChooser {
public:
    virtual ~PrinterChooser() = default;
    // Sets up `printer`; false when the user cancels.
    virtual bool choosePrinter(QPrinter& printer, QWidget* parent) = 0;
};

// The system print dialog: all pages, no selection, no page range, no print-to-file; copies and
// collation are the driver's.
class SystemPrintDialog final : public PrinterChooser {
public:
    bool choosePrinter(QPrinter& printer, QWidget* parent) override;
};

}  // namespace vx::labels
