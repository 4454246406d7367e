#pragma once
// The WS-Security UsernameToken that authenticates each SOAP request:
//   PasswordDigest = Base64(SHA-1(nonce bytes ‖ Created ‖ password))
// with a fresh 16-byte nonce (sent Base64-encoded) and Created in UTC. Created is taken from
// the device's clock (local time plus the offset learned from GetSystemDateAndTime), since a
// device refuses a token whose Created lies too far from its own time.

#include "sdk/onvif/Credentials.h"
#include "sdk/onvif/UtcTime.h"

#include <string>
#include <string_view>

namespace vx::onvif {

struct UsernameToken {
    std::string user;
    std::string nonce;    // raw bytes
    std::string created;  // xs:dateTime, UTC with 'Z'
    std::string passwordDigest; // Base64
};

std::string PasswordDigest(std::string_view nonce, std::string_view created, std::string_view password);
// The token for a given nonce and device time (tests fix both).
UsernameToken MakeUsernameToken(const Credentials& credentials, std::string nonce, SystemTime deviceNow);
// A fresh random nonce at local time + clockOffset. False when no random bytes were had.
bool MakeFreshUsernameToken(const Credentials& credentials, std::chrono::seconds clockOffset, UsernameToken& out);
// The <wsse:Security> header element (soap:mustUnderstand="1") holding the token.
std::string SecurityHeaderXml(const UsernameToken& token);

} // namespace vx::onvif
