#include "labels/LabelLayout.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vx::labels {
namespace {

// A font fills at most 12/13 of its band, so a line never shows a clipped slice of its glyphs.
int FittingPixels(int bandHeight)
{
    return std::max(1, bandHeight * 12 / 13);
}

int LeastBandHeight(int pixels)
{
    return (pixels * 13 + 11) / 12;
}

bool BreaksAfter(QChar c)
{
    return c == QLatin1Char(':') || c == QChar(0xFF1A) || c == QLatin1Char(' ');
}

// The longest start of `rest` that fits `room`: the whole text, else up to a break (after a
// caption's colon or at a space), else (when `breakAnywhere`) up to any character. Zero when
// nothing fits.
qsizetype FittingPrefix(const QString& rest, double room, int pixels, const TextWidth& width, bool breakAnywhere)
{
    if (width(rest, pixels) <= room)
        return rest.size();
    for (qsizetype end = rest.size() - 1; end > 0; --end)
        if (BreaksAfter(rest[end - 1]) && width(rest.left(end).trimmed(), pixels) <= room)
            return end;
    if (!breakAnywhere)
        return 0;
    for (qsizetype end = rest.size() - 1; end > 0; --end)
        if (width(rest.left(end), pixels) <= room)
            return end;
    return 0;
}

// Lays the lines into the bands at one size; nothing when they do not all fit.
std::optional<LabelLayout> Fit(const QStringList& lines, const std::vector<QRect>& bands, int pixels,
                               const TextWidth& width, bool wrap, bool breakAnywhere)
{
    LabelLayout layout;
    layout.pixelSize = pixels;
    size_t band = 0;
    for (const QString& line : lines) {
        QString rest = line;
        do {
            if (band >= bands.size())
                return std::nullopt;
            const QRect& box = bands[band++];
            const qsizetype take = wrap ? FittingPrefix(rest, box.width(), pixels, width, breakAnywhere)
                                        : (width(rest, pixels) <= box.width() ? rest.size() : 0);
            if (take == 0)
                return std::nullopt;
            layout.lines.push_back({box, rest.left(take).trimmed()});
            rest = rest.mid(take).trimmed();
        } while (!rest.isEmpty());
    }
    return layout;
}

}  // namespace

std::vector<QRect> LabelBandsOf(const LabelFrame& frame, int bandHeight)
{
    std::vector<QRect> bands;
    if (bandHeight <= 0)
        return bands;
    const int labelRight = frame.label.left() + frame.label.width();
    const int labelBottom = frame.label.top() + frame.label.height();
    const int fullRight = labelRight - (frame.textLeft - frame.label.left());
    const bool hasCode = !frame.code.isEmpty();
    const int codeTop = frame.code.top();
    const int codeBottom = frame.code.top() + frame.code.height();
    for (int top = frame.firstTop; top + bandHeight <= labelBottom; top += bandHeight) {
        const bool besideCode = hasCode && top < codeBottom && top + bandHeight > codeTop;
        const int right = besideCode ? std::min(fullRight, frame.code.left() - frame.codeGap) : fullRight;
        if (right > frame.textLeft)
            bands.emplace_back(frame.textLeft, top, right - frame.textLeft, bandHeight);
    }
    return bands;
}

LabelLayout LayOutLabelLines(const QStringList& lines, const LabelFrame& frame, const TextWidth& width)
{
    const int smallest = std::max(1, frame.smallestPixels);
    const auto largestFor = [&](int bandHeight) {
        const int asked = frame.largestPixels > 0 ? frame.largestPixels : FittingPixels(bandHeight);
        return std::max(smallest, std::min(asked, FittingPixels(bandHeight)));
    };
    if (lines.isEmpty())
        return LabelLayout{largestFor(frame.bandHeight), {}, true};

    const std::vector<QRect> bands = LabelBandsOf(frame, frame.bandHeight);
    // 1. Whole lines, the font reduced as far as needed.
    for (int pixels = largestFor(frame.bandHeight); pixels >= smallest; --pixels)
        if (auto layout = Fit(lines, bands, pixels, width, false, false))
            return *layout;
    // 2. and 3. Lines broken between caption and value or at spaces, in the bands as they are
    // and then closer together.
    for (int bandHeight = frame.bandHeight; bandHeight >= LeastBandHeight(smallest); --bandHeight) {
        const std::vector<QRect> closer = LabelBandsOf(frame, bandHeight);
        for (int pixels = largestFor(bandHeight); pixels >= smallest; --pixels)
            if (auto layout = Fit(lines, closer, pixels, width, true, false))
                return *layout;
    }
    // 4. The smallest font in the closest bands, breaking anywhere; what finds no band is left out.
    const std::vector<QRect> closest = LabelBandsOf(frame, std::max(1, LeastBandHeight(smallest)));
    if (auto layout = Fit(lines, closest, smallest, width, true, true))
        return *layout;
    LabelLayout partial;
    partial.pixelSize = smallest;
    partial.complete = false;
    QStringList placed;
    for (const QString& line : lines) {
        placed << line;
        if (auto layout = Fit(placed, closest, smallest, width, true, true))
            partial.lines = layout->lines;
        else
            break;
    }
    return partial;
}

int PixelsForPoints(double points, double unitsPerInch)
{
    return static_cast<int>(std::lround(points * unitsPerInch / 72.0));
}

int LeastPixelsForPoints(double points, double unitsPerInch)
{
    return static_cast<int>(std::ceil(points * unitsPerInch / 72.0 - 1e-9));
}

}  // namespace vx::labels
