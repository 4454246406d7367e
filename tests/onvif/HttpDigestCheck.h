#pragma once
// The server side of HTTP Digest (RFC 7616, MD5, qop=auth) for the loopback server: the
// challenge it sends and the check of the client's Authorization header, computed here with
// OpenSSL's MD5 independently of libcurl.

#include <string>

namespace vx::test {

inline constexpr const char* DigestRealm = "vexmund-lab";
inline constexpr const char* DigestNonce = "5f2c0a1b9d";

// "WWW-Authenticate: Digest ..." header line with CRLF.
std::string DigestChallengeHeader();
// True when `authorization` answers the challenge for this user, password, method and URI.
bool DigestAuthorizationValid(const std::string& authorization, const std::string& user, const std::string& password,
                              const std::string& method);

} // namespace vx::test
