#include "labels/QrTextClasses.h"

#include <array>

namespace {

constexpr std::array<int8_t, 256> MakeAlphanumericValues()
{
    std::array<int8_t, 256> values{};
    for (auto& v : values)
        v = -1;
    const char* symbols = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    for (int i = 0; symbols[i] != '\0'; ++i)
        values[static_cast<uint8_t>(symbols[i])] = static_cast<int8_t>(i);
    return values;
}

constexpr std::array<int8_t, 256> kAlphanumericValues = MakeAlphanumericValues();

// Character-count field lengths by group of versions (1-9, 10-26, 27-40) and mode.
constexpr int kCountFieldBits[3][4] = {
    {10, 9, 8, 8},
    {12, 11, 16, 10},
    {14, 13, 16, 12},
};

}  // namespace

int QrAlphanumericValue(uint8_t b)
{
    return kAlphanumericValues[b];
}

int QrSingleByteMode(uint8_t b)
{
    if (b >= '0' && b <= '9')
        return 0;
    return kAlphanumericValues[b] >= 0 ? 1 : 2;
}

int QrCountFieldBits(int group, int mode)
{
    return kCountFieldBits[group][mode];
}
