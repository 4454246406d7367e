#include "sdk/onvif/NetmaskPrefix.h"

#include "platform/NetGuard.h"

#include <bit>
#include <cstdint>

namespace vx::onvif {

std::optional<int> MaskToPrefixLength(std::string_view dottedMask)
{
    uint32_t mask = 0;
    if (!platform::ParseIpv4(dottedMask, mask))
        return std::nullopt;
    const int ones = std::countl_one(mask);
    // A proper mask is ones then zeros: nothing may be set past the leading ones.
    if (ones < 32 && (mask << ones) != 0)
        return std::nullopt;
    return ones;
}

std::optional<std::string> PrefixLengthToMask(int prefixLength)
{
    if (prefixLength < 0 || prefixLength > 32)
        return std::nullopt;
    const uint32_t mask = prefixLength == 0 ? 0u : ~uint32_t{0} << (32 - prefixLength);
    char text[16];
    return std::string(platform::FormatIpv4(mask, text));
}

} // namespace vx::onvif
