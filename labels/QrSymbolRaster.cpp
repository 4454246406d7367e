#include "labels/QrSymbolRaster.h"

#include "labels/QrSymbolEncoder.h"

#include <cstddef>
#include <cstring>

int QrRasterSide(const CQrSymbolEncoder& encoder, int border, int scale)
{
    const int size = encoder.SymbolSize();
    if (size <= 0 || border < 0 || scale <= 0 || border > 1000 || scale > 1000)
        return 0;
    return (size + 2 * border) * scale;
}

bool RenderQrRaster(const CQrSymbolEncoder& encoder, int border, int scale, uint8_t* pixels, int stride)
{
    const int side = QrRasterSide(encoder, border, scale);
    if (side == 0 || pixels == nullptr || stride < side)
        return false;
    const int size = encoder.SymbolSize();
    for (int row = 0; row < side; ++row) {
        uint8_t* line = pixels + static_cast<ptrdiff_t>(row) * stride;
        std::memset(line, 255, static_cast<size_t>(side));
        const int y = row / scale - border;
        if (y < 0 || y >= size)
            continue;
        for (int x = 0; x < size; ++x)
            std::memset(line + (border + x) * scale, encoder.Module(x, y), static_cast<size_t>(scale));
    }
    return true;
}
