#pragma once
// Windows bitmap writer: 8 bits per pixel with a 256-entry grey palette (entry n is grey n),
// rows stored bottom-up, each row padded with zeros to a multiple of four bytes.

#include <cstdint>
#include <string>

namespace vx::labels {

bool WriteGreyBmp(const std::string& path, const uint8_t* pixels, int width, int height, int stride,
                  std::string* error = nullptr);

}  // namespace vx::labels
