#pragma once

#include <cstdint>
#include <string>

// Writes an 8-bit greyscale image (0 black .. 255 white) as a PNG file. pixels holds height rows
// of width bytes, rows stride bytes apart. Returns false, with a reason in *error when given, if
// the arguments are unusable or the file cannot be written. The file is replaced as a whole
// (platform::AtomicFileWrite): on failure an older file of that name stays as it was.
bool WriteGreyPng(const std::string& path, const uint8_t* pixels, int width, int height, int stride,
                  std::string* error = nullptr);
