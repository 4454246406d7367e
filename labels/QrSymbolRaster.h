#pragma once

#include <cstdint>

class CQrSymbolEncoder;

// Grey image of an encoded symbol in its standard orientation: `scale` pixels per module and a
// light border (quiet zone) of `border` modules on every side. Module values are used as grey
// levels directly (0 dark, 255 light).

// Side of the image in pixels, 0 when the encoder holds no symbol or the arguments are invalid.
int QrRasterSide(const CQrSymbolEncoder& encoder, int border, int scale);

// Draws the image into pixels (rows stride bytes apart, at least QrRasterSide() rows and
// columns). Returns false and draws nothing when QrRasterSide() is 0 or stride is too small.
bool RenderQrRaster(const CQrSymbolEncoder& encoder, int border, int scale, uint8_t* pixels, int stride);
