#pragma once
// The rule that picks the next address to hand out in an address change. Pure: the caller
// says which addresses are taken and saves the settings file when a result was found.

#include "settings/ConfigSettings.h"

#include <functional>
#include <string>
#include <string_view>

namespace vx::settings {

inline constexpr int NextAddressFound = 0;
inline constexpr int NextAddressMissingArgument = -1;
inline constexpr int NextAddressNoneFree = -2;

// The text up to and including the last "." ("192.168.1." of "192.168.1.7"); empty without one.
std::string AddressPrefix(std::string_view address);

// Mode 0: the base address's prefix, host numbers from 3 up. Mode 1: the start address's
// prefix from its host number (3 when that lies outside 3..255). The base's own host number is skipped, and
// so is every address for which `addressTaken` answers true. On success the start address
// becomes the prefix and the following number (3 after 255). Mode 2: the start address itself,
// for every device, the settings unchanged.
// Returns 0 (result filled), -1 (no base, or no usable start address in modes 1 and 2) or -2
// (no host number left).
int NextFreeAddress(vx::settings::AddressAssignSettings& settings, std::string& result, std::string_view base,
                    const std::function<bool(std::string_view)>& addressTaken);

} // namespace vx::settings
