/*
 * Thin wrappers over libcrypto: a one-shot SHA-1, Base64 encoding sized for EVP_EncodeBlock's
 * output, a Base64 decoder that first refuses anything but padded standard-alphabet text and then
 * strips the zero bytes OpenSSL emits for padding, and a random-byte fill.
 */
#include "sdk/onvif/OnvifCrypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace vx::onvif {

Sha1Digest Sha1(std::string_view bytes)
{
    Sha1Digest digest{};
    SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
    return digest;
}

std::string Base64Encode(std::string_view bytes)
{
    // Four characters for each started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock writes; resizing to its count drops that NUL, and empty input gives an empty
    // string.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    out.resize(written < 0 ? 0 : static_cast<size_t>(written));
    return out;
}

namespace {

bool isBase64Letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Letters only, then at most two '=' closing the last group.
bool strictBase64(std::string_view text)
{
    // For "QQ==" letters ends at 2, and the remainder 2 is accepted; a remainder of 0 or 1 would
    // leave padding with no partial group to close, so it is refused.
    size_t letters = text.size();
    while (letters > 0 && text.size() - letters < 2 && text[letters - 1] == '=')
        --letters;
    if (text.size() - letters > 0 && letters % 4 < 2)
        return false;
    for (size_t i = 0; i < letters; ++i)
        if (!isBase64Letter(text[i]))
            return false;
    return true;
}

} // namespace

std::optional<std::string> Base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0 || !strictBase64(text))
        return std::nullopt;
    std::string out(3 * (text.size() / 4) + 1, '\0');
    // EVP_DecodeBlock keeps the padding's zero bytes and takes blanks and stray '=' for data;
    // the check above refuses those and the padding count below drops the zeros.
    const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    if (written < 0)
        return std::nullopt;
    // Each trailing '=' stands for one zero byte in the decoded count: "QQ==" decodes to 3 bytes,
    // 2 are dropped, and "A" remains.
    size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    out.resize(static_cast<size_t>(written) - padding);
    return out;
}

bool RandomBytes(size_t count, std::string& out)
{
    out.assign(count, '\0');
    return RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) == 1;
}

} // namespace vx::onvif
