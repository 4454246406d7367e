/*
 * Converts text between UTF-8 and GBK through iconv, each direction in one call on the whole
 * input, and turns title bytes into lower-case hex pairs and back.
 */
#include "camsim/TextCodec.h"

#include "platform/HexDigits.h"

#include <cerrno>
#include <iconv.h>

namespace vx::camsim {
namespace {

bool convert(const char* to, const char* from, std::string_view in, std::string& out)
{
    out.clear();
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string input(in);
    char* inPtr = input.data();
    size_t inLeft = input.size();
    // Four output bytes per input byte, plus four, is more than either direction can produce, so
    // one iconv call takes all the input; any input left over counts as failure.
    std::string buffer(input.size() * 4 + 4, '\0');
    char* outPtr = buffer.data();
    size_t outLeft = buffer.size();
    const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (result == static_cast<size_t>(-1) || inLeft != 0)
        return false;
    out.assign(buffer.data(), buffer.size() - outLeft);
    return true;
}

} // namespace

bool Utf8ToGbk(std::string_view utf8, std::string& gbk) { return convert("GBK", "UTF-8", utf8, gbk); }
bool GbkToUtf8(std::string_view gbk, std::string& utf8) { return convert("UTF-8", "GBK", gbk, utf8); }

std::string EncodeHexTitle(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        // Example: byte 0xB0 gives "b0", high nibble first.
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

bool DecodeHexTitle(std::string_view hex, std::string& bytes)
{
    bytes.clear();
    if (hex.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = vx::platform::HexDigitValue(hex[i]);
        const int low = vx::platform::HexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        // Example: "B0" gives 11 * 16 + 0 = 176. A bad digit returns false and leaves the bytes
        // decoded before it in place.
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

} // namespace vx::camsim
