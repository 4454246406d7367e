/*
 * Renders text as a QR symbol inside a border on a white grey image; empty, overlong or
 * unencodable text gives an empty image.
 */
#include "labels/DeviceQrImage.h"

#include "labels/QrSymbolEncoder.h"

#include <memory>

namespace vx::labels {

GreyImage MakeDeviceQrImage(std::string_view text)
{
    if (text.empty() || text.size() > static_cast<size_t>(CQrSymbolEncoder::kMaxTextLength))
        return {};
    // The encoder is large; it lives on the heap for the one call.
    auto encoder = std::make_unique<CQrSymbolEncoder>();
    if (!encoder->Encode(CQrSymbolEncoder::LevelQ, 0, 1, -1, text.data(), static_cast<int>(text.size())))
        return {};
    const int size = encoder->SymbolSize();
    const int side = size + 2 * kQrImageBorder;
    GreyImage image = MakeWhiteImage(side, side);
    for (int x = 0; x < size; ++x) {
        // The second coordinate runs backwards: x = 0 maps to side - 1 - border, the last position
        // inside the far border.
        const int row = side - 1 - (kQrImageBorder + x);
        for (int y = 0; y < size; ++y)
            image.at(kQrImageBorder + y, row) = encoder->Module(x, y);
    }
    return image;
}

}  // namespace vx::labels
