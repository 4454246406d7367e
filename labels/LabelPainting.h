#pragma once
// Drawing a label's lines and QR image with a QPainter: the dialog's preview (pixels) and the
// printed page (tenths of a millimetre) use the same routines with their own layouts.

#include "labels/GreyImage.h"
#include "labels/LabelLayout.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QStringList>

class QPainter;

namespace vx::labels {

// The label font: `face` at `pixels` device units, normal weight.
QFont LabelFont(const QString& face, int pixels);

// Widths in the label font, for LayOutLabelLines. A width is the larger of the font's outline
// advance (scaled from a large size: what a printer draws) and its advance at the size itself
// (what a screen draws, with hinting), so a line measured to fit fits on either device.
TextWidth LabelTextWidth(const QString& face);

// The font size value of the label settings, stored as text: its leading decimal number, 0 when
// there is none.
int FontSizeValue(const QString& text);

// Each placed line on one line in its box, centred vertically, clipped to the box; white
// behind the glyphs.
void DrawLabelLines(QPainter& painter, const LabelLayout& layout, const QString& face);

// The grey image stretched into target without smoothing.
void DrawGreyImage(QPainter& painter, const GreyImage& image, const QRect& target);

QImage ToQImage(const GreyImage& image);

}  // namespace vx::labels
