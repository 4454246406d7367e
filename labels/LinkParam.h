#pragma once
// The link parameter of the companion app's QR links: the camera's login ("user:password@cloudId")
// scrambled into a text over a 64-character URL-safe alphabet. The app reverses the scrambling,
// so every step below is part of the format and must not change.
//
// The result has 6 + 2n characters for a login of n bytes: a six-character checksum, then two
// characters per login byte. Logins of any length are accepted; nothing is cut.

#include <string>
#include <string_view>

namespace vx::labels {

// Digits, lower-case letters, upper-case letters, underscore, hyphen: index 0 to 63.
inline constexpr std::string_view kLinkAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-";

// The texts are byte strings in the system's ANSI code page, as the device record holds them.
std::string MakeLinkParam(std::string_view cloudId, std::string_view user, std::string_view password);

// The scrambling key of byte position i: the low 8 bits of trunc(sin(i * 4.8811213407) * 255).
unsigned LinkKeyAt(size_t position);

}  // namespace vx::labels
