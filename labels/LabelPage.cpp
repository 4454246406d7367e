/*
 * Prints a label: paintOn sets a page layout sized to the label, then drawCopies paints one page
 * per copy. Painting works in tenths of a millimetre scaled to the device's resolution, and the QR
 * square and text bands derive from the label size and the fixed offsets below.
 */
#include "labels/LabelPage.h"

#include "labels/LabelPainting.h"

#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace vx::labels {
namespace {

// Page coordinates are tenths of a millimetre.
constexpr double kUnitsPerMm = 10.0;
// An inch is 25.4 mm, so it is 254 units.
constexpr double kUnitsPerInch = 254.0;
constexpr int kMargin = 20;
constexpr int kFirstLineTop = 60;
constexpr int kLineHeight = 30;
constexpr int kQrSquare = 150;
constexpr int kQrTop = 50;
constexpr int kCodeGap = 10;
constexpr double kSmallestPoints = 6.0;

}  // namespace

LabelPage::LabelPage(const LabelDevice& device) : m_content(device) {}

LabelPage::~LabelPage() = default;

QPageLayout LabelPage::pageLayout() const
{
    // Width across, height down: a 40 x 30 mm label is wider than high. The page size is given
    // upright and the orientation turns it.
    const QSizeF upright(std::min(m_widthMm, m_heightMm), std::max(m_widthMm, m_heightMm));
    const QPageSize size(upright, QPageSize::Millimeter, QStringLiteral("Label"), QPageSize::ExactMatch);
    const QPageLayout::Orientation orientation =
        m_widthMm > m_heightMm ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool LabelPage::drawCopies(QPagedPaintDevice& device) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Converts page units to device pixels; e.g. at 300 dpi one unit is about 1.18 pixels.
    const double scale = device.logicalDpiX() / kUnitsPerInch;
    painter.scale(scale, scale);
    for (int copy = 0; copy < m_copies; ++copy) {
        // A new page comes before each copy after the first; if it fails, the copies already
        // painted stay and the loop stops.
        if (copy > 0 && !device.newPage())
            break;
        paintPage(painter);
    }
    return painter.end();
}

void LabelPage::paintPage(QPainter& painter) const
{
    DrawLabelLines(painter, layout(), m_fontFace);
    DrawGreyImage(painter, m_qrImage, codeSquare());
}

QRect LabelPage::codeSquare() const
{
    const int width = static_cast<int>(m_widthMm * kUnitsPerMm);
    // The square sits against the right margin; a 40 mm label is 400 units wide, so the square
    // spans x 230 to 380.
    return QRect(width - kMargin - kQrSquare, kQrTop, kQrSquare, kQrSquare);
}

LabelLayout LabelPage::layout() const
{
    LabelFrame frame;
    frame.label = QRect(0, 0, static_cast<int>(m_widthMm * kUnitsPerMm), static_cast<int>(m_heightMm * kUnitsPerMm));
    frame.code = m_qrImage.empty() ? QRect() : codeSquare();
    frame.textLeft = kMargin;
    frame.firstTop = kFirstLineTop;
    frame.bandHeight = kLineHeight;
    frame.codeGap = kCodeGap;
    // The size asked for is 1.3 times FontSizeValue in points, converted at 254 units per inch and
    // rounded.
    frame.largestPixels = PixelsForPoints(13 * FontSizeValue(m_fontSize) / 10.0, kUnitsPerInch);
    // 6 pt gives ceil(21.17) = 22 units.
    frame.smallestPixels = LeastPixelsForPoints(kSmallestPoints, kUnitsPerInch);
    return LayOutLabelLines(m_content.lines(m_flags), frame, LabelTextWidth(m_fontFace));
}

bool LabelPage::paintOn(QPagedPaintDevice& device) const
{
    if (!device.setPageLayout(pageLayout()))
        return false;
    return drawCopies(device);
}

}  // namespace vx::labels
