#pragma once

#include <cstdint>
#include <string>

namespace vx::labels {

// Quality of the saved QR images: high, so module edges stay sharp enough for any scanner.
inline constexpr int kJpegQuality = 95;

// Writes an 8-bit grey image (rows stride bytes apart) as a baseline greyscale JPEG (libjpeg).
// Returns false, with a reason in *error when given, on bad arguments or a write failure; a
// partly written file is removed.
bool WriteGreyJpeg(const std::string& path, const uint8_t* pixels, int width, int height, int stride,
                   std::string* error = nullptr);

}  // namespace vx::labels
