#pragma once
// The copy of the device QR image that the dialog saves to a file: 256 x 256 pixels scaled by
// nearest neighbour, with the caption "云ID：<cloud ID>" drawn in red under the code. The image
// stays 8-bit grey, so the caption's glyph pixels take the grey level nearest to red (85).
// Needs a QGuiApplication (fonts).

#include "labels/GreyImage.h"

#include <QFont>
#include <QString>

#include <string_view>

namespace vx::labels {

inline constexpr int kSavedQrSide = 256;

// "云ID：" from the string table followed by the cloud ID (ANSI bytes, shown as UTF-16).
QString CloudIdCaption(std::string_view cloudId);

// "宋体" at the height a font gets when none is asked for (12 pixels), normal weight, glyphs
// without smoothing so every pixel is either caption or code.
QFont SavedCaptionFont();

// Empty when the QR image is empty.
GreyImage MakeSavedQrImage(const GreyImage& qrImage, const QString& caption);

}  // namespace vx::labels
