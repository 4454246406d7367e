#include "labels/ui/ReportPrint.h"

#include "labels/ui/PrinterChooser.h"

#include <QPrintEngine>
#include <QPrinter>

namespace vx::labels {

ReportPrint::ReportPrint(const LabelDevice& device) : LabelPage(device) {}

ReportPrint::~ReportPrint() = default;

ReportPrint::Outcome ReportPrint::print(PrinterChooser& chooser, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("print"));
    if (!chooser.choosePrinter(printer, parent))
        return Outcome::Cancelled;
    return printOn(printer) ? Outcome::Printed : Outcome::Failed;
}

void ReportPrint::preparePage(QPrinter& printer) const
{
    printer.setPageLayout(pageLayout());
    printer.setFullPage(true);
    // Manual feed only where the printer's engine lists it; a PDF file has no paper source.
    const QVariantList sources = printer.printEngine()->property(QPrintEngine::PPK_PaperSources).toList();
    if (sources.contains(QVariant(static_cast<int>(QPrinter::Manual))))
        printer.setPaperSource(QPrinter::Manual);
    printer.setDocName(QStringLiteral("print"));
}

bool ReportPrint::printOn(QPrinter& printer) const
{
    preparePage(printer);
    return drawCopies(printer);
}

}  // namespace vx::labels
