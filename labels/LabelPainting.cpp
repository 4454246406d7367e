#include "labels/LabelPainting.h"

#include <QPainter>

#include <algorithm>

namespace vx::labels {

QFont LabelLineFont(const QString& face, int tenthsOfPoint, double unitsPerInch, int bandHeight)
{
    const int fitting = std::max(1, bandHeight * 12 / 13);
    int height = static_cast<int>(tenthsOfPoint * unitsPerInch / 720.0 + 0.5);
    if (height <= 0 || height > fitting)
        height = fitting;
    QFont font(face);
    font.setPixelSize(height);
    font.setWeight(QFont::Normal);
    return font;
}

int FontSizeValue(const QString& text)
{
    int value = 0;
    for (const QChar c : text.trimmed()) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || value > 100000)
            break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

void DrawLabelLines(QPainter& painter, const QStringList& lines, const QFont& font, const LabelBands& bands)
{
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    for (int k = 0; k < lines.size(); ++k) {
        const QRect band(bands.left, bands.firstTop + k * bands.bandHeight, bands.right - bands.left,
                         bands.bandHeight);
        painter.setClipRect(band);
        painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, lines[k]);
    }
    painter.restore();
}

QImage ToQImage(const GreyImage& image)
{
    if (image.empty())
        return {};
    QImage copy(image.width, image.height, QImage::Format_Grayscale8);
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.pixels.data() + static_cast<size_t>(y) * image.width, image.width, copy.scanLine(y));
    return copy;
}

void DrawGreyImage(QPainter& painter, const GreyImage& image, const QRect& target)
{
    if (image.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, ToQImage(image));
    painter.restore();
}

}  // namespace vx::labels
