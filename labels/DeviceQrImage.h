#pragma once
// The QR image that the device dialog shows and saves and the label prints: one pixel per
// module, a white border of four pixels, and the symbol turned a quarter turn counter-clockwise
// (module column x, row y lands in image column 4 + y, row 4 + x counted from the bottom).
// Scanners read the turned symbol as usual; the turn is kept so saved images stay identical to
// those the tool has always produced.

#include "labels/GreyImage.h"

#include <string_view>

namespace vx::labels {

inline constexpr int kQrImageBorder = 4;

// Encodes the text at level Q, smallest version, automatic mask. Returns an empty image when the
// text is empty or does not fit in any QR Code version.
GreyImage MakeDeviceQrImage(std::string_view text);

}  // namespace vx::labels
