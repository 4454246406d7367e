#pragma once
// Drawing a label's lines and QR image with a QPainter: the dialog's preview (pixels) and the
// printed page (tenths of a millimetre) use the same routine with their own bands.

#include "labels/GreyImage.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QStringList>

class QPainter;

namespace vx::labels {

// Where the lines go: line k fills x from left to right and y from firstTop + k * bandHeight,
// bandHeight high.
struct LabelBands {
    int left;
    int right;
    int firstTop;
    int bandHeight;
};

// The label font: `face` at `tenthsOfPoint` on a device of `unitsPerInch` units, but never taller
// than 12/13 of a band, so a line always fits its band instead of showing a clipped slice of
// oversized glyphs. A size of zero or less also gives the band's height.
QFont LabelLineFont(const QString& face, int tenthsOfPoint, double unitsPerInch, int bandHeight);

// The font size value of the label settings, stored as text: its leading decimal number, 0 when
// there is none.
int FontSizeValue(const QString& text);

// Each line on one line, centred vertically, clipped to its band; white behind the glyphs.
void DrawLabelLines(QPainter& painter, const QStringList& lines, const QFont& font, const LabelBands& bands);

// The grey image stretched into target without smoothing.
void DrawGreyImage(QPainter& painter, const GreyImage& image, const QRect& target);

QImage ToQImage(const GreyImage& image);

}  // namespace vx::labels
