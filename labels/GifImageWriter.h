#pragma once

#include <cstdint>
#include <string>

namespace vx::labels {

// Writes an 8-bit grey image as a GIF (giflib): one image, a 256-entry grey global palette.
// Returns false, with a reason in *error when given, on bad arguments or a write failure; a
// partly written file is removed.
bool WriteGreyGif(const std::string& path, const uint8_t* pixels, int width, int height, int stride,
                  std::string* error = nullptr);

}  // namespace vx::labels
