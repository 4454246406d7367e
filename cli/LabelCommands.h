#pragma once
// The QR image and the label of the station runner, made by the labels core exactly as the
// device QR dialog saves it and the label dialog prints it: `qr` writes the saved image (code
// and "云ID：" caption) in the format the file name asks for; `label` prints the label page
// into a PDF file. Both need a QGuiApplication (fonts).

#include "cli/CliOptions.h"

#include <cstdio>

namespace vx::discovery {
class DeviceTable;
}

namespace vx::cli {

// qr CLOUDID --out IMAGE: the code of a cloud ID without a camera (its factory password).
int WriteCloudIdQr(const CliOptions& options, std::FILE* err);

// qr --serial S --out IMAGE, label --serial S --pdf OUT: the camera of that row.
int RunLabelCommand(const CliOptions& options, vx::discovery::DeviceTable& table, std::FILE* out, std::FILE* err);

} // namespace vx::cli
