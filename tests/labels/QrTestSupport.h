#pragma once

#include <optional>
#include <string>

class CQrSymbolEncoder;

// Helpers shared by the QR tests: an independent reader (zbarimg) and a plain, module-by-module
// penalty score to check the encoder's fast mask scoring against.
namespace QrTestSupport {

// A fresh directory under the build tree for the files of the running test (named after it, so
// tests that CTest runs in parallel never share one).
std::string MakeScratchDirectory();

// Writes the symbol scaled up (4 pixels per module, 4-module quiet zone) as a PNG, decodes it
// with zbarimg and returns the data bytes exactly as stored in the symbol (zbar's binary
// output: no character-set conversion, no line end). nullopt when zbarimg reads nothing.
// With utf8 set, returns zbarimg's text output instead (zbar converts Shift JIS and
// ISO 8859-1 data to UTF-8 there).
std::optional<std::string> DecodeWithZbar(const CQrSymbolEncoder& encoder, const std::string& pngPath,
                                          bool utf8 = false);

// True when the zbarimg reader is installed.
bool ZbarAvailable();

// Decodes the QR code in any image file zbarimg reads (PNG, BMP, GIF, JPEG, TIFF); the output is
// as for DecodeWithZbar. nullopt when zbarimg reads nothing.
std::optional<std::string> DecodeFileWithZbar(const std::string& imagePath, bool utf8 = false);

// Penalty of the finished symbol, computed the slow, obvious way from the module values.
int ReferencePenalty(const CQrSymbolEncoder& encoder);

}  // namespace QrTestSupport
