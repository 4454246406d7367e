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
constexpr double kUnitsPerInch = 254.0;
constexpr LabelBands kPrintBands{20, 400, 60, 30};
constexpr int kQrSquare = 150;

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
    const double scale = device.logicalDpiX() / kUnitsPerInch;
    painter.scale(scale, scale);
    const QFont font =
        LabelLineFont(m_fontFace, 13 * FontSizeValue(m_fontSize), kUnitsPerInch, kPrintBands.bandHeight);
    const QStringList lines = m_content.lines(m_flags);
    const QRect qrSquare(static_cast<int>(m_widthMm * kUnitsPerMm) - 220,
                         static_cast<int>(m_heightMm * kUnitsPerMm) - 250, kQrSquare, kQrSquare);
    for (int copy = 0; copy < m_copies; ++copy) {
        if (copy > 0 && !device.newPage())
            break;
        DrawLabelLines(painter, lines, font, kPrintBands);
        DrawGreyImage(painter, m_qrImage, qrSquare);
    }
    return painter.end();
}

bool LabelPage::paintOn(QPagedPaintDevice& device) const
{
    if (!device.setPageLayout(pageLayout()))
        return false;
    return drawCopies(device);
}

}  // namespace vx::labels
