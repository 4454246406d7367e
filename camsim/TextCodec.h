#pragma once
// Text conversions of the simulator: fleet files are UTF-8, cameras keep and send texts in
// the system code page (GBK), and OSD titles travel in the hexadecimal title encoding.

#include <string>
#include <string_view>

namespace vx::camsim {

// UTF-8 to GBK; false when the text has a character GBK lacks or is not UTF-8.
bool Utf8ToGbk(std::string_view utf8, std::string& gbk);
bool GbkToUtf8(std::string_view gbk, std::string& utf8);

// Each byte as two lower-case hex digits.
std::string EncodeHexTitle(std::string_view bytes);
// Strict decoding: an even number of hex digits (either case); false otherwise.
bool DecodeHexTitle(std::string_view hex, std::string& bytes);

} // namespace vx::camsim
