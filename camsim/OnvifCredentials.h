#pragma once
// The WS-UsernameToken check of the cameras' ONVIF face: PasswordDigest =
// Base64(SHA-1(nonce bytes ‖ Created ‖ password)), Created within CreatedWindowSeconds of the
// camera's clock, and each nonce taken once within that window (a replayed token is refused).

#include "camsim/OnvifSoap.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vx::camsim {

constexpr int64_t CreatedWindowSeconds = 300;
// Nonces remembered per camera; beyond it the oldest is forgotten (a client would have to send
// this many tokens within the window before an old one could be replayed).
constexpr size_t MaxRememberedNonces = 16384;

inline constexpr const char* PasswordDigestType =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordDigest";

std::string Base64Encode(std::string_view bytes);
// False when the text is not Base64.
bool Base64Decode(std::string_view text, std::string& bytes);
// The raw 20 bytes of SHA-1.
std::string Sha1(std::string_view bytes);
// The PasswordDigest a client sends for these values (nonce as raw bytes).
std::string PasswordDigest(std::string_view nonce, std::string_view created, std::string_view password);
// xs:dateTime ("2024-05-01T12:00:00Z", "2024-05-01T12:00:00.123Z", "...+08:00") as UTC seconds.
bool ParseDateTime(std::string_view text, int64_t& utcSeconds);
// UTC seconds as "YYYY-MM-DDThh:mm:ssZ".
std::string FormatDateTime(int64_t utcSeconds);

enum class TokenVerdict { Accepted, Missing, WrongUser, WrongPassword, Stale, Replayed, Malformed };
const char* TokenVerdictName(TokenVerdict verdict);

// The nonces a camera has taken within the window.
class NonceLedger final {
public:
    // True when the nonce was not taken since `utcNow - CreatedWindowSeconds`; it is then taken.
    bool take(const std::string& nonce, int64_t utcNow);

private:
    std::deque<std::pair<int64_t, std::string>> m_order; // when taken, nonce
    std::unordered_set<std::string> m_taken;
};

// Checks a token against the camera's user and password and its UTC clock.
TokenVerdict CheckUsernameToken(const std::optional<UsernameToken>& token, const std::string& user,
                                const std::string& password, int64_t cameraUtc, NonceLedger& nonces);

} // namespace vx::camsim
