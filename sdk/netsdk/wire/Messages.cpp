/*
 * Encodes and decodes the connection messages, from Hello and Challenge through login to requests,
 * replies and errors. Each uses ByteWriter and ByteReader with a fixed field order. Decoders read
 * every field, then check finished(), reserved zeros and enum ranges before accepting. LoginDigest
 * hashes the two nonces, the user name and the password into the digest that LoginRequest carries,
 * and RandomNonce produces the nonces.
 */
#include "sdk/netsdk/wire/Messages.h"

#include "sdk/netsdk/wire/ByteIo.h"
#include "sdk/netsdk/wire/Sha256.h"

#include <random>

namespace vx::netsdk::wire {
namespace {

bool validCall(uint16_t call)
{
    // CallKind values are treated as contiguous from GetConfig to Restore; a code outside that
    // range rejects the request.
    return call >= static_cast<uint16_t>(CallKind::GetConfig) && call <= static_cast<uint16_t>(CallKind::Restore);
}

} // namespace

std::vector<uint8_t> Encode(const Hello& m)
{
    std::vector<uint8_t> out;
    ByteWriter w(out);
    // The payload is 12 bytes: version, reserved 0, target address, target port, reserved 0.
    w.u16(m.version);
    w.u16(0);
    w.u32(m.targetAddress);
    w.u16(m.targetPort);
    w.u16(0);
    return out;
}

bool Decode(std::span<const uint8_t> payload, Hello& m)
{
    ByteReader r(payload);
    m.version = r.u16();
    const uint16_t reserved1 = r.u16();
    m.targetAddress = r.u32();
    m.targetPort = r.u16();
    const uint16_t reserved2 = r.u16();
    // A peer using another ProtocolVersion is rejected here, as is any nonzero reserved field.
    return r.finished() && m.version == ProtocolVersion && reserved1 == 0 && reserved2 == 0;
}

std::vector<uint8_t> Encode(const Challenge& m)
{
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.u16(m.version);
    w.u16(0);
    w.bytes(m.nonce);
    return out;
}

bool Decode(std::span<const uint8_t> payload, Challenge& m)
{
    ByteReader r(payload);
    m.version = r.u16();
    const uint16_t reserved = r.u16();
    // The nonce has a fixed size with no length prefix; a short payload fails the reader and
    // finished() returns false.
    r.bytes(m.nonce.data(), m.nonce.size());
    return r.finished() && m.version == ProtocolVersion && reserved == 0;
}

std::vector<uint8_t> Encode(const LoginRequest& m)
{
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.shortText(m.userName);
    w.bytes(m.clientNonce);
    w.bytes(m.digest);
    return out;
}

bool Decode(std::span<const uint8_t> payload, LoginRequest& m)
{
    ByteReader r(payload);
    m.userName = r.shortText(MaxUserNameBytes);
    r.bytes(m.clientNonce.data(), m.clientNonce.size());
    r.bytes(m.digest.data(), m.digest.size());
    return r.finished();
}

std::vector<uint8_t> Encode(const LoginResult& m)
{
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.u32(static_cast<uint32_t>(m.status));
    w.u32(m.sessionId);
    w.u32(m.idleTimeoutMs);
    return out;
}

bool Decode(std::span<const uint8_t> payload, LoginResult& m)
{
    ByteReader r(payload);
    const uint32_t status = r.u32();
    m.sessionId = r.u32();
    m.idleTimeoutMs = r.u32();
    // Status is range-checked before the cast. Above Denied, the whole result is rejected and
    // m.status keeps its previous value.
    if (!r.finished() || status > static_cast<uint32_t>(LoginStatus::Denied))
        return false;
    m.status = static_cast<LoginStatus>(status);
    return true;
}

std::vector<uint8_t> Encode(const ErrorMessage& m)
{
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.u32(m.code);
    // Cutting the text to MaxErrorTextBytes before writing keeps it within what Decode accepts.
    w.shortText(m.text.substr(0, MaxErrorTextBytes));
    return out;
}

bool Decode(std::span<const uint8_t> payload, ErrorMessage& m)
{
    ByteReader r(payload);
    m.code = r.u32();
    m.text = r.shortText(MaxErrorTextBytes);
    return r.finished();
}

std::vector<uint8_t> Encode(const Request& m)
{
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.u32(static_cast<uint32_t>(m.code));
    w.u16(static_cast<uint16_t>(m.call));
    w.u16(0);
    w.longText(m.text);
    return out;
}

bool Decode(std::span<const uint8_t> payload, Request& m)
{
    ByteReader r(payload);
    m.code = static_cast<int32_t>(r.u32());
    const uint16_t call = r.u16();
    const uint16_t reserved = r.u16();
    m.text = r.longText(MaxDocumentBytes);
    if (!r.finished() || reserved != 0 || !validCall(call))
        return false;
    m.call = static_cast<CallKind>(call);
    return true;
}

std::vector<uint8_t> Encode(const Reply& m)
{
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.u32(m.replyCode);
    w.longText(m.text);
    return out;
}

bool Decode(std::span<const uint8_t> payload, Reply& m)
{
    ByteReader r(payload);
    m.replyCode = r.u32();
    m.text = r.longText(MaxDocumentBytes);
    return r.finished();
}

std::vector<uint8_t> EncodeText(std::string_view text)
{
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.longText(text);
    return out;
}

bool DecodeText(std::span<const uint8_t> payload, size_t maxBytes, std::string& text)
{
    ByteReader r(payload);
    text = r.longText(maxBytes);
    return r.finished();
}

Digest LoginDigest(const Nonce& serverNonce, const Nonce& clientNonce, std::string_view user,
                   std::string_view password)
{
    Sha256 hash;
    hash.update(serverNonce.data(), serverNonce.size());
    hash.update(clientNonce.data(), clientNonce.size());
    hash.update(user.data(), user.size());
    // A zero byte separates user from password, so user "ab" with password "c" hashes differently
    // from user "a" with password "bc".
    const uint8_t zero = 0;
    hash.update(&zero, 1);
    hash.update(password.data(), password.size());
    return hash.finish();
}

Nonce RandomNonce()
{
    // There is one generator per thread, seeded once from random_device, so concurrent callers do
    // not share generator state.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    Nonce nonce;
    // Each 64-bit draw fills eight nonce bytes, lowest byte first.
    for (size_t i = 0; i < nonce.size(); i += 8) {
        const uint64_t value = generator();
        for (size_t j = 0; j < 8; ++j)
            nonce[i + j] = static_cast<uint8_t>(value >> (8 * j));
    }
    return nonce;
}

} // namespace vx::netsdk::wire
