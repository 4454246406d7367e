#pragma once
// Credentials on the simulator's RTSP streams: the camera's own user and password (the ones
// its ONVIF face and the SDK's login take), sent as RTSP Digest (RFC 2617 as RTSP uses it,
// with or without qop=auth) or Basic authentication.

#include <string>
#include <string_view>

namespace vx::camsim {

inline constexpr const char* RtspRealm = "camsim";

// The WWW-Authenticate values of a 401: Digest with this nonce, and Basic.
std::string RtspDigestChallenge(std::string_view nonce);
std::string RtspBasicChallenge();

// Whether the Authorization header carries this user and password: Basic, or a Digest answer
// to this nonce for this method (the digest's own uri is hashed, as clients send it).
bool RtspAuthorized(std::string_view authorization, std::string_view method, std::string_view user,
                    std::string_view password, std::string_view nonce);

// The Digest response without qop: MD5(MD5(user:realm:password):nonce:MD5(method:uri)), in
// lower-case hex. Clients of the simulator (the benchmark) answer challenges with it.
std::string RtspDigestResponse(std::string_view user, std::string_view password, std::string_view realm,
                               std::string_view nonce, std::string_view method, std::string_view uri);

} // namespace vx::camsim
