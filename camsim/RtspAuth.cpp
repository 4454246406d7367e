/*
 * Checks RTSP Authorization headers against the camera's user and password, and builds the
 * challenges and the client-side Digest answer. RtspAuthorized picks Basic or Digest by the
 * header's first word. For Digest, digestFields parses the parameters, and md5Hex produces the
 * lower-case hex hashes that both sides compare.
 */
#include "camsim/RtspAuth.h"

#include "camsim/OnvifCredentials.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace vx::camsim {
namespace {

std::string md5Hex(std::string_view text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // If the digest fails, the result is empty, and RtspAuthorized then treats the check as a
    // mismatch.
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr) != 1)
        return {};
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// name=value and name="value" pairs of a Digest header, names in lower case.
std::map<std::string, std::string> digestFields(std::string_view text)
{
    std::map<std::string, std::string> fields;
    size_t i = 0;
    while (i < text.size()) {
        // Blanks and commas between pairs are skipped. A name runs to the next '=', loses its
        // blanks and is lowered, so "UserName" matches "username". A later duplicate name
        // overwrites the earlier one.
        while (i < text.size() && (text[i] == ' ' || text[i] == ','))
            ++i;
        const size_t equals = text.find('=', i);
        if (equals == std::string_view::npos)
            break;
        std::string name;
        for (char c : text.substr(i, equals - i))
            if (c != ' ')
                name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value;
        i = equals + 1;
        if (i < text.size() && text[i] == '"') {
            const size_t close = text.find('"', i + 1);
            // An unclosed quote ends parsing, and only the pairs read before it are kept.
            if (close == std::string_view::npos)
                break;
            value = std::string(text.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            const size_t comma = std::min(text.find(',', i), text.size());
            value = std::string(text.substr(i, comma - i));
            while (!value.empty() && value.back() == ' ')
                value.pop_back();
            i = comma;
        }
        fields[name] = value;
    }
    return fields;
}

bool startsWithWord(std::string_view text, std::string_view word)
{
    // The word must be followed by one blank and is compared case-insensitively, so "basic xyz"
    // matches and "Basicxyz" does not. Callers then skip the word and its blank: 6 characters for
    // Basic, 7 for Digest.
    if (text.size() <= word.size() || text[word.size()] != ' ')
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

} // namespace

std::string RtspDigestChallenge(std::string_view nonce)
{
    return "Digest realm=\"" + std::string(RtspRealm) + "\", nonce=\"" + std::string(nonce) + "\"";
}

std::string RtspBasicChallenge() { return "Basic realm=\"" + std::string(RtspRealm) + "\""; }

std::string RtspDigestResponse(std::string_view user, std::string_view password, std::string_view realm,
                               std::string_view nonce, std::string_view method, std::string_view uri)
{
    const std::string ha1 = md5Hex(std::string(user) + ":" + std::string(realm) + ":" + std::string(password));
    const std::string ha2 = md5Hex(std::string(method) + ":" + std::string(uri));
    return md5Hex(ha1 + ":" + std::string(nonce) + ":" + ha2);
}

bool RtspAuthorized(std::string_view authorization, std::string_view method, std::string_view user,
                    std::string_view password, std::string_view nonce)
{
    if (startsWithWord(authorization, "Basic")) {
        std::string decoded;
        // Basic compares the decoded "user:password" text exactly.
        return Base64Decode(authorization.substr(6), decoded) &&
               decoded == std::string(user) + ":" + std::string(password);
    }
    if (!startsWithWord(authorization, "Digest"))
        return false;
    auto fields = digestFields(authorization.substr(7));
    // The user, realm and nonce must equal the expected values exactly; matching the nonce ties
    // the answer to the challenge that was sent.
    if (fields["username"] != user || fields["realm"] != RtspRealm || fields["nonce"] != nonce ||
        fields["response"].empty())
        return false;
    const std::string ha1 = md5Hex(std::string(user) + ":" + RtspRealm + ":" + std::string(password));
    const std::string ha2 = md5Hex(std::string(method) + ":" + fields["uri"]);
    std::string expected;
    // Without qop the older form is expected, and with qop=auth the nc and cnonce values join the
    // hash. Any other qop leaves expected empty, so the check fails.
    if (fields["qop"].empty())
        expected = md5Hex(ha1 + ":" + std::string(nonce) + ":" + ha2);
    else if (fields["qop"] == "auth")
        expected = md5Hex(ha1 + ":" + std::string(nonce) + ":" + fields["nc"] + ":" + fields["cnonce"] + ":auth:" + ha2);
    std::string given = fields["response"];
    // The client's hex is lowered so that upper-case answers also match.
    for (char& c : given)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return !expected.empty() && given == expected;
}

} // namespace vx::camsim
