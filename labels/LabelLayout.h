#pragma once
// Where a label's lines go: in bands from top to bottom, beside the QR code, never over it.
// The dialog's preview (pixels) and the printed page (tenths of a millimetre) lay out the same
// way, each with its own frame.
//
// A band that lies beside the code (any part of its height within the code's) ends a gap
// before the code's left edge; a band above or below the code runs to the right margin, which
// is as wide as the left one. The font is the size asked for (at most 12/13 of a band) or
// smaller, never below the smallest size (6 pt on the device):
//   1. the largest size at which every line fits its band whole;
//   2. else the largest size at which the lines fit when a line too long for its band goes on
//      in the next band, broken after its caption (":" or "：") or at a space, so a value (an
//      address, a cloud ID, a user, a password) stays whole on one band;
//   3. else the same with the bands moved closer together (down to the height of the smallest
//      font);
//   4. else the smallest size, breaking a piece that fits no band anywhere in it (a value
//      longer than the label is wide). Lines that find no band then are left out, and the
//      layout says it is incomplete.

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace vx::labels {

struct LabelFrame {
    QRect label;          // the label's area
    QRect code;           // the code's square; empty without a code
    int textLeft = 0;     // where lines start; the right margin is as wide as textLeft - label.left()
    int firstTop = 0;     // the first band's top
    int bandHeight = 0;
    int codeGap = 0;      // kept free between a line and the code
    int largestPixels = 0;  // the font size asked for
    int smallestPixels = 0; // never smaller
};

struct PlacedLine {
    QRect box; // the band part the text is drawn in (and clipped to)
    QString text;
};

struct LabelLayout {
    int pixelSize = 0;
    std::vector<PlacedLine> lines;
    bool complete = true; // every line found its bands
};

// The advance width of `text` in the label font at `pixels`, in the frame's units.
using TextWidth = std::function<double(const QString& text, int pixels)>;

LabelLayout LayOutLabelLines(const QStringList& lines, const LabelFrame& frame, const TextWidth& width);

// The bands of `frame` at `bandHeight`, top to bottom, each wholly inside the label.
std::vector<QRect> LabelBandsOf(const LabelFrame& frame, int bandHeight);

// Device units for a font size in points on a device of `unitsPerInch`: rounded for a size
// asked for, rounded up for a least size (so 6 pt is never undercut).
int PixelsForPoints(double points, double unitsPerInch);
int LeastPixelsForPoints(double points, double unitsPerInch);

}  // namespace vx::labels
