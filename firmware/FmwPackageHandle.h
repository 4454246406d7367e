#pragma once
// What an open package handle owns: a copy of the fixed area, the mark entries, one buffer
// per text (none for an empty text) and the caller's CRC function.

#include "firmware/FmwLayout.h"
#include "firmware/FmwPackage.h"

#include <memory>
#include <vector>

struct FmwPackage {
    vx::firmware::stHdrFa fixedArea{};
    std::vector<vx::firmware::va_mark> marks;
    // Each text is stored with one extra zero byte, so it reads as a string even when the
    // package's own bytes do not end with one.
    std::vector<std::unique_ptr<char[]>> texts;
    FmwCrcFunc crc = nullptr;
};
