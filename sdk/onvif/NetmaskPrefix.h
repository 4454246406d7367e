#pragma once
// ONVIF carries IPv4 masks as prefix lengths; the tool's settings hold dotted masks.

#include <optional>
#include <string>
#include <string_view>

namespace vx::onvif {

// "255.255.255.0" -> 24. nullopt for text that is no address or a mask with holes
// (255.0.255.0).
std::optional<int> MaskToPrefixLength(std::string_view dottedMask);
// 24 -> "255.255.255.0"; nullopt outside 0..32.
std::optional<std::string> PrefixLengthToMask(int prefixLength);

} // namespace vx::onvif
