#pragma once

#include <cstdint>

// One row or column of a QR symbol as bits: bit k of the line is module k (up to 192 modules).
struct QrBitLine {
    uint64_t w[3];
};
