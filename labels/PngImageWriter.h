#pragma once

#include <cstdint>
#include <string>

// Writes an 8-bit greyscale image (0 black .. 255 white) as a PNG file. pixels holds height rows
// of width bytes, rows stride bytes apart. Returns false, with a reason in *error when given, if
// the arguments are unusable or the file cannot be written; a partly written file is removed.
bool WriteGreyPng(const std::string& path, const uint8_t* pixels, int width, int height, int stride,
                  std::string* error = nullptr);
