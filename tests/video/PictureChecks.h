#pragma once
// What the view tests read off a video widget's pixels: a picture (not black), two grabs that
// differ (a moving picture), and whose camera a picture comes from, by the address line the
// simulator's test pattern draws at its top.

#include "camsim/TestPattern.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vx::video::test {

// True when most pixels of the image's middle are not black (the simulator's test pattern).
inline bool ShowsPicture(const QImage& image)
{
    int lit = 0, total = 0;
    for (int y = image.height() / 4; y < image.height() * 3 / 4; y += 4)
        for (int x = image.width() / 4; x < image.width() * 3 / 4; x += 4) {
            const QColor c = image.pixelColor(x, y);
            lit += (c.red() + c.green() + c.blue() > 90) ? 1 : 0;
            ++total;
        }
    return total > 0 && lit * 2 > total;
}
inline bool ShowsPicture(QWidget& widget) { return ShowsPicture(widget.grab().toImage()); }

// Pixels that differ clearly between two grabs of the same size (the sweeping bar and the
// clock move in a live picture).
inline int ChangedPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return std::numeric_limits<int>::max();
    int changed = 0;
    for (int y = 0; y < a.height(); y += 2)
        for (int x = 0; x < a.width(); x += 2) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            changed += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 60;
        }
    return changed;
}

// How far the address line at the top of `picture` (the picture area of a view, the stream
// scaled into it) lies from the line a camera at `address` draws into a stream of
// streamWidth x streamHeight: the mean absolute difference of brightness over the line's
// glyph rows, 0 for the same pixels. The line is drawn as the simulator draws it.
inline double AddressBandDistance(const QImage& picture, const std::string& address, int streamWidth,
                                  int streamHeight, size_t longestAddress)
{
    camsim::YuvFrame frame = camsim::MakeYuvFrame(streamWidth, streamHeight);
    camsim::DrawTestPattern(frame, 0, 50, address, "");
    const int scale = std::max(1, streamHeight / 144);
    // The glyph rows of the address and the width of the longest address compared.
    const QRect band(0, scale, std::min(streamWidth, (2 + 6 * static_cast<int>(longestAddress)) * scale), 7 * scale);
    const QImage luma(frame.y.data(), streamWidth, streamHeight, streamWidth, QImage::Format_Grayscale8);
    const double sx = static_cast<double>(picture.width()) / streamWidth;
    const double sy = static_cast<double>(picture.height()) / streamHeight;
    const QRect shown(static_cast<int>(band.x() * sx), static_cast<int>(band.y() * sy),
                      std::max(1, static_cast<int>(band.width() * sx)), std::max(1, static_cast<int>(band.height() * sy)));
    const QImage expected = luma.copy(band).scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage seen = picture.copy(shown).convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            sum += std::abs(static_cast<int>(qGray(expected.pixel(x, y))) - static_cast<int>(qGray(seen.pixel(x, y))));
    return sum / (shown.width() * shown.height());
}

// The index in `addresses` whose line is nearest to the picture's (the camera it shows).
inline int NearestAddress(const QImage& picture, const std::vector<std::string>& addresses, int streamWidth,
                          int streamHeight)
{
    size_t longest = 0;
    for (const std::string& a : addresses)
        longest = std::max(longest, a.size());
    int best = -1;
    double bestDistance = std::numeric_limits<double>::max();
    for (size_t k = 0; k < addresses.size(); ++k) {
        const double d = AddressBandDistance(picture, addresses[k], streamWidth, streamHeight, longest);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(k);
        }
    }
    return best;
}

} // namespace vx::video::test
