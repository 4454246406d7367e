#include "labels/LinkParam.h"

#include <cmath>
#include <cstdint>

namespace vx::labels {

unsigned LinkKeyAt(size_t position)
{
    // The cast truncates toward zero; masking the int keeps the two's-complement low byte, so a
    // key of -5 becomes 251.
    const int key = static_cast<int>(std::sin(static_cast<double>(position) * 4.8811213407) * 255.0);
    return static_cast<unsigned>(key) & 0xFFu;
}

std::string MakeLinkParam(std::string_view cloudId, std::string_view user, std::string_view password)
{
    std::string login;
    login.reserve(user.size() + password.size() + cloudId.size() + 2);
    login.append(user).append(":").append(password).append("@").append(cloudId);

    std::string out(6 + 2 * login.size(), '0');
    // 64 bits: the checksum reads 36 bits of the sum, which stays exact for any login length
    // that fits in memory.
    uint64_t sum = 0;
    for (size_t i = 0; i < login.size(); ++i) {
        unsigned b = static_cast<unsigned char>(login[i]);
        sum += b;
        b = (b - static_cast<unsigned>(i % 5)) & 0xFFu;
        b ^= LinkKeyAt(i);
        out[6 + 2 * i] = kLinkAlphabet[((b & 0xC0u) >> 2) | (sum & 0x0Fu)];
        out[7 + 2 * i] = kLinkAlphabet[b & 0x3Fu];
    }
    for (size_t j = 0; j < 6; ++j) {
        out[j] = kLinkAlphabet[sum & 0x3Fu];
        sum >>= 6;
    }
    return out;
}

}  // namespace vx::labels
