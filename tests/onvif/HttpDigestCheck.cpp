/*
 * Implements the server half of HTTP Digest with MD5 and qop=auth. DigestChallengeHeader builds
 * the challenge that a 401 carries. DigestAuthorizationValid splits the client's Authorization
 * header into its parameters and checks the username, realm, nonce and qop. It then recomputes the
 * MD5 response from the password and compares it with the one the client sent.
 */
#include "onvif/HttpDigestCheck.h"

#include <openssl/evp.h>

#include <map>

namespace vx::test {
namespace {

// Turns the digest into lowercase hex, two digits per byte. For example, byte 0xA7 gives 0xA7>>4 =
// 10, which is 'a', and 0xA7&15 = 7, which is '7'. An MD5 digest of 16 bytes gives 32 characters.
std::string md5Hex(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

// key="value" or key=value pairs after "Digest ".
std::map<std::string, std::string> parameters(const std::string& header)
{
    std::map<std::string, std::string> found;
    size_t at = header.find(' ');
    while (at != std::string::npos && at < header.size()) {
        while (at < header.size() && (header[at] == ' ' || header[at] == ','))
            ++at;
        const size_t equals = header.find('=', at);
        if (equals == std::string::npos)
            break;
        const std::string key = header.substr(at, equals - at);
        std::string value;
        at = equals + 1;
        if (at < header.size() && header[at] == '"') {
            const size_t close = header.find('"', at + 1);
            value = header.substr(at + 1, close - at - 1);
            at = close == std::string::npos ? header.size() : close + 1;
        } else {
            const size_t comma = header.find(',', at);
            value = header.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            at = comma;
        }
        found[key] = value;
    }
    return found;
}

} // namespace

std::string DigestChallengeHeader()
{
    return std::string("WWW-Authenticate: Digest realm=\"") + DigestRealm + "\", qop=\"auth\", nonce=\"" + DigestNonce +
           "\", algorithm=MD5\r\n";
}

bool DigestAuthorizationValid(const std::string& authorization, const std::string& user, const std::string& password,
                              const std::string& method)
{
    if (authorization.rfind("Digest ", 0) != 0)
        return false;
    // operator[] on the map reads a missing parameter as an empty string.
    auto values = parameters(authorization);
    if (values["username"] != user || values["realm"] != DigestRealm || values["nonce"] != DigestNonce ||
        values["qop"] != "auth")
        return false;
    const std::string ha1 = md5Hex(user + ":" + DigestRealm + ":" + password);
    // HA2 is built from the uri parameter exactly as the client sent it.
    const std::string ha2 = md5Hex(method + ":" + values["uri"]);
    // This is the qop=auth form, MD5(HA1:nonce:nc:cnonce:auth:HA2).
    const std::string expected =
        md5Hex(ha1 + ":" + DigestNonce + ":" + values["nc"] + ":" + values["cnonce"] + ":auth:" + ha2);
    return values["response"] == expected;
}

} // namespace vx::test
