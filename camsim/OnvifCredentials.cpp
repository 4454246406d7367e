/*
 * Carries out the WS-UsernameToken check. Base64 and SHA-1 come from OpenSSL's EVP calls, and
 * xs:dateTime text is parsed into UTC seconds. CheckUsernameToken runs its checks in a fixed order
 * and consults the camera's NonceLedger last, so only an otherwise accepted token uses up its
 * nonce.
 */
#include "camsim/OnvifCredentials.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstdio>
#include <ctime>

namespace vx::camsim {

std::string Base64Encode(std::string_view bytes)
{
    // EVP_EncodeBlock writes 4 characters per 3 bytes and then a NUL, which the extra byte makes
    // room for and the resize drops. For example, 5 bytes need 4 * ((5 + 2) / 3) + 1 = 9 bytes of
    // buffer.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

bool Base64Decode(std::string_view text, std::string& bytes)
{
    // EVP_DecodeBlock only takes whole groups of four. Texts longer than 1 MiB are refused to
    // bound the buffer.
    if (text.size() % 4 != 0 || text.size() > (1u << 20))
        return false;
    bytes.assign(3 * (text.size() / 4) + 1, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0)
        return false;
    // EVP_DecodeBlock counts the padding as zero bytes.
    size_t length = static_cast<size_t>(n);
    // Each trailing '=' removes one byte. "YQ==" decodes as 3 bytes, and its two '=' leave 1.
    for (size_t i = text.size(); i > 0 && text[i - 1] == '=' && length > 0; --i)
        --length;
    bytes.resize(length);
    return true;
}

std::string Sha1(std::string_view bytes)
{
    unsigned char digest[SHA_DIGEST_LENGTH];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha1(), nullptr) != 1)
        return {};
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string PasswordDigest(std::string_view nonce, std::string_view created, std::string_view password)
{
    std::string input;
    input.reserve(nonce.size() + created.size() + password.size());
    input.append(nonce).append(created).append(password);
    return Base64Encode(Sha1(input));
}

bool ParseDateTime(std::string_view text, int64_t& utcSeconds)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, consumed = 0;
    const std::string t(text.substr(0, 64));
    // %n records where the fixed fields end, so the optional fraction, offset or Z after them can
    // be checked. Only the first 64 characters are considered, and a seconds value of 60 is
    // allowed.
    if (std::sscanf(t.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &consumed) != 6 ||
        mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 || y < 1970 || y > 9999)
        return false;
    size_t i = static_cast<size_t>(consumed);
    // Fractional digits are skipped and do not affect the result.
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
    }
    int64_t offset = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        int oh = 0, om = 0;
        // An offset must be exactly ±hh:mm and must end the text. Subtracting it gives UTC:
        // 12:00+08:00 becomes 04:00Z.
        if (std::sscanf(t.c_str() + i + 1, "%2d:%2d", &oh, &om) != 2 || t.size() != i + 6)
            return false;
        offset = (t[i] == '+' ? 1 : -1) * (oh * 3600 + om * 60);
        i = t.size();
    } else if (i < t.size() && t[i] == 'Z') {
        ++i;
    }
    if (i != t.size())
        return false;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // timegm reads the fields as UTC, so no local zone affects the result.
    utcSeconds = static_cast<int64_t>(timegm(&tm)) - offset;
    return true;
}

std::string FormatDateTime(int64_t utcSeconds)
{
    const std::time_t seconds = static_cast<std::time_t>(utcSeconds);
    std::tm t{};
    gmtime_r(&seconds, &t);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

const char* TokenVerdictName(TokenVerdict verdict)
{
    switch (verdict) {
    case TokenVerdict::Accepted: return "accepted";
    case TokenVerdict::Missing: return "no credentials";
    case TokenVerdict::WrongUser: return "unknown user";
    case TokenVerdict::WrongPassword: return "wrong password";
    case TokenVerdict::Stale: return "created outside the camera's window";
    case TokenVerdict::Replayed: return "nonce replayed";
    case TokenVerdict::Malformed: return "malformed token";
    }
    return "?";
}

// Before checking, drops from the front every entry taken before utcNow minus the window, and also
// the oldest entries while the ledger holds MaxRememberedNonces. Its size therefore stays within
// that limit.
bool NonceLedger::take(const std::string& nonce, int64_t utcNow)
{
    while (!m_order.empty() &&
           (m_order.front().first < utcNow - CreatedWindowSeconds || m_order.size() >= MaxRememberedNonces)) {
        m_taken.erase(m_order.front().second);
        m_order.pop_front();
    }
    // A nonce already in the set is refused and is not recorded again.
    if (!m_taken.insert(nonce).second)
        return false;
    m_order.emplace_back(utcNow, nonce);
    return true;
}

TokenVerdict CheckUsernameToken(const std::optional<UsernameToken>& token, const std::string& user,
                                const std::string& password, int64_t cameraUtc, NonceLedger& nonces)
{
    if (!token)
        return TokenVerdict::Missing;
    std::string nonce;
    int64_t created = 0;
    // Only the digest form: a password in clear text over plain HTTP is not taken.
    if (token->passwordType != PasswordDigestType || token->nonce.empty() || !Base64Decode(token->nonce, nonce) ||
        !ParseDateTime(token->created, created))
        return TokenVerdict::Malformed;
    // Format, user, digest and window are checked before the ledger, so a wrong or stale token
    // never consumes a nonce. The ledger keeps the Base64 text of the nonce.
    if (token->user != user)
        return TokenVerdict::WrongUser;
    // The digest is computed from the decoded nonce bytes and the Created text exactly as sent. It
    // is then compared with the client's Base64 text.
    if (PasswordDigest(nonce, token->created, password) != token->password)
        return TokenVerdict::WrongPassword;
    if (created < cameraUtc - CreatedWindowSeconds || created > cameraUtc + CreatedWindowSeconds)
        return TokenVerdict::Stale;
    if (!nonces.take(token->nonce, cameraUtc))
        return TokenVerdict::Replayed;
    return TokenVerdict::Accepted;
}

} // namespace vx::camsim
