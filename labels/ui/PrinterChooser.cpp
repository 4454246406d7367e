#include "labels/ui/PrinterChooser.h"

#include <QPrintDialog>
#include <QPrinter>

namespace vx::labels {

bool SystemPrintDialog::choosePrinter(QPrinter& printer, QWidget* parent)
{
    printer.setPrintRange(QPrinter::AllPages);
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace vx::labels
