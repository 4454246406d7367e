/*
 * Small helpers on GreyImage: a white canvas, a nearest-neighbour square scale built on that
 * canvas, and the grey level that matches an RGB colour.
 */
#include "labels/GreyImage.h"

namespace vx::labels {

GreyImage MakeWhiteImage(int width, int height)
{
    GreyImage image;
    if (width <= 0 || height <= 0)
        return image;
    image.width = width;
    image.height = height;
    // Widened to size_t before multiplying, so width * height is not computed in int.
    image.pixels.assign(static_cast<size_t>(width) * height, 255);
    return image;
}

GreyImage ScaleNearest(const GreyImage& source, int side)
{
    GreyImage target = MakeWhiteImage(side, side);
    if (source.empty() || target.empty())
        return {};
    for (int y = 0; y < side; ++y) {
        // Widened to 64 bits so y * height cannot overflow; e.g. side 100, height 25: y 0..3 read
        // row 0 and y 4 reads row 1.
        const int sourceY = static_cast<int>(static_cast<int64_t>(y) * source.height / side);
        for (int x = 0; x < side; ++x)
            target.at(x, y) = source.at(static_cast<int>(static_cast<int64_t>(x) * source.width / side), sourceY);
    }
    return target;
}

uint8_t NearestGreyLevel(int red, int green, int blue)
{
    int best = 0;
    long bestDistance = -1;
    for (int level = 0; level < 256; ++level) {
        const long dr = red - level;
        const long dg = green - level;
        const long db = blue - level;
        const long distance = dr * dr + dg * dg + db * db;
        // Strict less-than keeps the lowest level on a tie, and the -1 start lets level 0 become
        // the first best.
        if (bestDistance < 0 || distance < bestDistance) {
            best = level;
            bestDistance = distance;
        }
    }
    return static_cast<uint8_t>(best);
}

}  // namespace vx::labels
