#pragma once
// SHA-1, Base64 and random bytes for the WS-UsernameToken, taken from OpenSSL's libcrypto:
// libcurl already links it, and the nonce needs a cryptographic random source that a small
// hand-written SHA-1 would not bring.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::onvif {

using Sha1Digest = std::array<uint8_t, 20>;

Sha1Digest Sha1(std::string_view bytes);
std::string Base64Encode(std::string_view bytes);
// Standard alphabet with padding; nullopt on any other character or a bad length.
std::optional<std::string> Base64Decode(std::string_view text);
// `count` bytes from OpenSSL's generator; false when it could not deliver them.
bool RandomBytes(size_t count, std::string& out);

} // namespace vx::onvif
