#pragma once
// What the view tests read off a video widget's pixels: a picture (not black), two grabs that
// differ (a moving picture), and whose camera a picture comes from, by the address line the
// simulator's test pattern draws at its top.

#include "camsim/TestPattern.h"

extern "C" {
#include <libswscale/swscale.h>
}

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

// The test pattern of a camera at `address` as the player would show it in a picture of
// `size`: drawn at the stream's size, then converted and scaled by libswscale with the
// player's own settings (VideoDecoder), so that the glyphs' strokes come out as in the view
// even where the scaling is finer than they are.
inline QImage ExpectedPicture(const std::string& address, int streamWidth, int streamHeight, QSize size)
{
    camsim::YuvFrame frame = camsim::MakeYuvFrame(streamWidth, streamHeight);
    camsim::DrawTestPattern(frame, 0, 50, address, "");
    QImage out(size, QImage::Format_RGB32);
    SwsContext* scaler = sws_getContext(streamWidth, streamHeight, AV_PIX_FMT_YUV420P, size.width(), size.height(),
                                        AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler)
        return {};
    const uint8_t* planes[3] = {frame.y.data(), frame.u.data(), frame.v.data()};
    const int strides[3] = {streamWidth, streamWidth / 2, streamWidth / 2};
    uint8_t* target[1] = {out.bits()};
    const int targetStride[1] = {static_cast<int>(out.bytesPerLine())};
    sws_scale(scaler, planes, strides, 0, streamHeight, target, targetStride);
    sws_freeContext(scaler);
    return out;
}

// How far the address line at the top of `picture` (the picture area of a view, the stream
// scaled into it) lies from the line a camera at `address` draws into a stream of
// streamWidth x streamHeight: the mean absolute difference of brightness over the glyph rows
// of the line, as wide as the longest address compared; 0 for the same pixels.
inline double AddressBandDistance(const QImage& picture, const std::string& address, int streamWidth,
                                  int streamHeight, size_t longestAddress)
{
    const QImage expected = ExpectedPicture(address, streamWidth, streamHeight, picture.size());
    if (expected.isNull())
        return std::numeric_limits<double>::max();
    const int scale = std::max(1, streamHeight / 144);
    const double sx = static_cast<double>(picture.width()) / streamWidth;
    const double sy = static_cast<double>(picture.height()) / streamHeight;
    const int right = std::min(picture.width(), static_cast<int>((2 + 6 * static_cast<int>(longestAddress)) * scale * sx) + 1);
    const int top = static_cast<int>(scale * sy), bottom = std::min(picture.height(), static_cast<int>(8 * scale * sy) + 1);
    double sum = 0;
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < right; ++x, ++count)
            sum += std::abs(qGray(expected.pixel(x, y)) - qGray(picture.pixel(x, y)));
    return count ? sum / count : std::numeric_limits<double>::max();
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
