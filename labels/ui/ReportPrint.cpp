/*
 * Prints a label. print asks the chooser for a printer, printOn sets up an exact label-sized page
 * without margins and paints each copy, and paintPage draws the laid-out lines and the QR code.
 * All drawing is in tenths of a millimetre, and printOn scales the painter by the printer's
 * resolution divided by 254 units per inch.
 */
#include "labels/ui/ReportPrint.h"

#include "labels/LabelPainting.h"
#include "labels/ui/PrinterChooser.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>

#include <algorithm>

namespace vx::labels {
namespace {

// Printing coordinates are tenths of a millimetre.
constexpr double kUnitsPerMm = 10.0;
// 25.4 mm per inch times 10 units per millimetre.
constexpr double kUnitsPerInch = 254.0;
constexpr int kMargin = 20;
constexpr int kFirstLineTop = 60;
constexpr int kLineHeight = 30;
// The code is 15 mm square and sits 5 mm below the top edge.
constexpr int kQrSquare = 150;
constexpr int kQrTop = 50;
constexpr int kCodeGap = 10;
constexpr double kSmallestPoints = 6.0;

}  // namespace

ReportPrint::ReportPrint(const LabelDevice& device) : m_content(device) {}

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
    // Width across, height down: a 40 x 30 mm label is wider than high. The page size is given
    // upright and the orientation turns it.
    const QSizeF upright(std::min(m_widthMm, m_heightMm), std::max(m_widthMm, m_heightMm));
    // ExactMatch keeps the label's own size instead of letting Qt round it to a nearby standard
    // paper size.
    const QPageSize size(upright, QPageSize::Millimeter, QStringLiteral("Label"), QPageSize::ExactMatch);
    const QPageLayout::Orientation orientation =
        m_widthMm > m_heightMm ? QPageLayout::Landscape : QPageLayout::Portrait;
    printer.setPageLayout(QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    // Full-page mode puts the painter's origin at the paper's corner rather than at the printable
    // area's corner.
    printer.setFullPage(true);
    // Manual feed only where the printer's engine lists it; a PDF file has no paper source.
    const QVariantList sources = printer.printEngine()->property(QPrintEngine::PPK_PaperSources).toList();
    if (sources.contains(QVariant(static_cast<int>(QPrinter::Manual))))
        printer.setPaperSource(QPrinter::Manual);
    printer.setDocName(QStringLiteral("print"));
}

QRect ReportPrint::codeSquare() const
{
    // For example, a 40 mm label is 400 units wide, so the square spans x 230 to 379 and y 50 to
    // 199.
    const int width = static_cast<int>(m_widthMm * kUnitsPerMm);
    return QRect(width - kMargin - kQrSquare, kQrTop, kQrSquare, kQrSquare);
}

LabelLayout ReportPrint::layout() const
{
    LabelFrame frame;
    frame.label = QRect(0, 0, static_cast<int>(m_widthMm * kUnitsPerMm), static_cast<int>(m_heightMm * kUnitsPerMm));
    frame.code = m_qrImage.empty() ? QRect() : codeSquare();
    frame.textLeft = kMargin;
    frame.firstTop = kFirstLineTop;
    frame.bandHeight = kLineHeight;
    frame.codeGap = kCodeGap;
    // Printed text may be 1.3 times the chosen size. For example, a FontSizeValue of 10 allows 13
    // points, converted at 254 units per inch.
    frame.largestPixels = PixelsForPoints(13 * FontSizeValue(m_fontSize) / 10.0, kUnitsPerInch);
    frame.smallestPixels = LeastPixelsForPoints(kSmallestPoints, kUnitsPerInch);
    return LayOutLabelLines(m_content.lines(m_flags), frame, LabelTextWidth(m_fontFace));
}

bool ReportPrint::printOn(QPrinter& printer) const
{
    preparePage(printer);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // For example, a 600 dpi printer gives a scale of about 2.36 device pixels per unit.
    const double scale = printer.resolution() / kUnitsPerInch;
    painter.scale(scale, scale);
    for (int copy = 0; copy < m_copies; ++copy) {
        // Each copy after the first needs a new page. If one cannot be started, the remaining
        // copies are skipped, and only painter.end decides the result.
        if (copy > 0 && !printer.newPage())
            break;
        paintPage(painter);
    }
    return painter.end();
}

void ReportPrint::paintPage(QPainter& painter) const
{
    DrawLabelLines(painter, layout(), m_fontFace);
    DrawGreyImage(painter, m_qrImage, codeSquare());
}

}  // namespace vx::labels
