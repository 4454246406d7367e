#pragma once
// The print job of a device label: the label page (LabelPage) sent to a printer the user chooses.
// Printing sets the label's page on the chosen printer (manual feed where the printer offers it).

#include "labels/LabelPage.h"

class QPrinter;
class QWidget;

namespace vx::labels {

class PrinterChooser;

class ReportPrint : public LabelPage {
public:
    explicit ReportPrint(const LabelDevice& device);
    ~ReportPrint() override;

    enum class Outcome { Printed, Cancelled, Failed };
    // Asks for the printer, sets up the label page and prints.
    Outcome print(PrinterChooser& chooser, QWidget* parent);
    // Sets the label page on an already chosen printer and prints every copy. False when the
    // printer cannot be opened.
    bool printOn(QPrinter& printer) const;

private:
    void preparePage(QPrinter& printer) const;
};

}  // namespace vx::labels
