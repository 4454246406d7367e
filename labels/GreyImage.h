#pragma once
// An 8-bit grey image (0 black .. 255 white), rows top to bottom, width bytes per row. The
// QR images of the device dialog and the label are of this kind; the writers take it as is.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx::labels {

struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    bool empty() const { return width <= 0 || height <= 0; }
    uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A white image of the given size (empty when a side is not positive).
GreyImage MakeWhiteImage(int width, int height);

// A side x side copy by nearest neighbour: target (x, y) takes source
// (trunc(x * w / side), trunc(y * h / side)). Empty when the source is empty or side <= 0.
GreyImage ScaleNearest(const GreyImage& source, int side);

// The grey level closest to an RGB colour (squared distance in RGB space, lowest level on a tie):
// what a colour drawn onto a grey-palette image becomes.
uint8_t NearestGreyLevel(int red, int green, int blue);

}  // namespace vx::labels
