/*
 * Builds the label font, measures text for the line layout, and draws the placed lines and the QR
 * image with a QPainter. LabelTextWidth hands LayOutLabelLines a closure, and every copy of it
 * shares one cache of metrics per pixel size. DrawLabelLines and DrawGreyImage save and restore
 * the painter, so the caller's pen, font and clip are unchanged afterwards.
 */
#include "labels/LabelPainting.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <map>
#include <memory>

namespace vx::labels {

QFont LabelFont(const QString& face, int pixels)
{
    QFont font(face);
    // A size of 0 or less becomes 1 pixel.
    font.setPixelSize(std::max(1, pixels));
    font.setWeight(QFont::Normal);
    return font;
}

TextWidth LabelTextWidth(const QString& face)
{
    constexpr int kOutlinePixels = 512;
    const QFontMetricsF outline(LabelFont(face, kOutlinePixels));
    // A layout measures many pieces at a few sizes: the metrics of each size are made once.
    auto atSize = std::make_shared<std::map<int, QFontMetricsF>>();
    return [face, outline, atSize](const QString& text, int pixels) {
        auto it = atSize->find(pixels);
        if (it == atSize->end())
            it = atSize->emplace(pixels, QFontMetricsF(LabelFont(face, pixels))).first;
        // Outline metrics scale linearly: an advance of 1024 at 512 pixels gives 40 at 20 pixels.
        const double scaled = outline.horizontalAdvance(text) * pixels / kOutlinePixels;
        return std::max(scaled, it->second.horizontalAdvance(text));
    };
}

int FontSizeValue(const QString& text)
{
    int value = 0;
    for (const QChar c : text.trimmed()) {
        // Reads digits after trimming and stops at the first other character, or once the value
        // passes 100000 so it cannot overflow: " 50pt" gives 50, "pt" gives 0.
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || value > 100000)
            break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

void DrawLabelLines(QPainter& painter, const LabelLayout& layout, const QString& face)
{
    painter.save();
    painter.setFont(LabelFont(face, layout.pixelSize));
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    for (const PlacedLine& line : layout.lines) {
        // The clip keeps a too-long line inside its box; restore() drops it again.
        painter.setClipRect(line.box);
        painter.drawText(line.box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line.text);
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
