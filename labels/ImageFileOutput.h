#pragma once
// The common frame of the grey image writers: argument checks, encoding into a scratch file,
// and replacing the target as a whole (a failed save leaves the old file as it was).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vx::labels {

struct GreyPixels {
    const uint8_t* pixels;
    int width;
    int height;
    int stride;

    const uint8_t* row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * stride; }
};

// Encodes the image into an open file; false (with a reason through SetWriteError) on failure.
using GreyEncoder = bool (*)(FILE* file, const GreyPixels& image, std::string* error);

bool WriteGreyThroughFile(const std::string& path, const GreyPixels& image, GreyEncoder encoder,
                          std::string* error);

void SetWriteError(std::string* error, const char* text);

}  // namespace vx::labels
