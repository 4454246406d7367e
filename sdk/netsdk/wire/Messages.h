#pragma once
// Payloads of the session frames (docs/protocol.md). Each Decode returns false unless the
// payload is exactly one well-formed message: every length, count and text is checked here,
// once, for both the SDK and the simulator.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vx::netsdk::wire {

constexpr uint16_t ProtocolVersion = 1;
constexpr size_t NonceSize = 16;
constexpr size_t DigestSize = 32;
constexpr size_t MaxUserNameBytes = 63;
constexpr size_t MaxDocumentBytes = 65536;  // XML text of a request or reply
constexpr size_t MaxErrorTextBytes = 255;
constexpr size_t MaxLabInfoTextBytes = 65536;
constexpr size_t MaxControlCommandBytes = 4096;
constexpr size_t MaxControlAnswerBytes = 512 * 1024;

constexpr uint32_t HelloSize = 12;
constexpr uint32_t ChallengeSize = 4 + NonceSize;
constexpr uint32_t MaxLoginRequestSize = 2 + MaxUserNameBytes + NonceSize + DigestSize;
constexpr uint32_t LoginResultSize = 12;
constexpr uint32_t MaxErrorSize = 4 + 2 + MaxErrorTextBytes;
constexpr uint32_t MaxRequestSize = 12 + MaxDocumentBytes;
constexpr uint32_t MaxReplySize = 8 + MaxDocumentBytes;
constexpr uint32_t MaxLabInfoSize = 4 + MaxLabInfoTextBytes;
constexpr uint32_t MaxControlCommandSize = 4 + MaxControlCommandBytes;
constexpr uint32_t MaxControlAnswerSize = 4 + MaxControlAnswerBytes;

using Nonce = std::array<uint8_t, NonceSize>;
using Digest = std::array<uint8_t, DigestSize>;

// First frame of every session: names the camera the connection is for. In lab mode the
// simulator routes by it; a camera on the real network checks that it is the one meant.
struct Hello {
    uint16_t version = ProtocolVersion;
    uint32_t targetAddress = 0; // IPv4, host order
    uint16_t targetPort = 0;
};

struct Challenge {
    uint16_t version = ProtocolVersion;
    Nonce nonce{};
};

struct LoginRequest {
    std::string userName;
    Nonce clientNonce{};
    Digest digest{};
};

enum class LoginStatus : uint32_t {
    Accepted = 0,
    BadCredentials = 1, // wrong user or password
    Denied = 2,         // the camera refuses logins now (locked, too many sessions)
};

struct LoginResult {
    LoginStatus status = LoginStatus::Accepted;
    uint32_t sessionId = 0;
    uint32_t idleTimeoutMs = 0; // nominal ms without traffic after which the camera closes
};

struct ErrorMessage {
    enum Code : uint32_t { NoSuchCamera = 1, ProtocolViolation = 2, ShuttingDown = 3 };
    uint32_t code = 0;
    std::string text;
};

// How a request reached the camera: which C call of the SDK sent it.
enum class CallKind : uint16_t {
    GetConfig = 1,
    SetConfig = 2,
    SystemControl = 3,
    SystemHWConfig = 4,
    Reboot = 5,
    Restore = 6,
};

struct Request {
    int32_t code = 0;
    CallKind call = CallKind::GetConfig;
    std::string text;
};

// Reply code: command in the low 24 bits, bit 31 set for a refusal.
constexpr uint32_t RefusalBit = 0x80000000u;
constexpr uint32_t ReplyCodeFor(int32_t code, bool accepted)
{
    return (static_cast<uint32_t>(code) & 0x00FFFFFFu) | (accepted ? 0u : RefusalBit);
}

struct Reply {
    uint32_t replyCode = 0;
    std::string text;
};

std::vector<uint8_t> Encode(const Hello& m);
std::vector<uint8_t> Encode(const Challenge& m);
std::vector<uint8_t> Encode(const LoginRequest& m);
std::vector<uint8_t> Encode(const LoginResult& m);
std::vector<uint8_t> Encode(const ErrorMessage& m);
std::vector<uint8_t> Encode(const Request& m);
std::vector<uint8_t> Encode(const Reply& m);
std::vector<uint8_t> EncodeText(std::string_view text); // LabInfo, ControlCommand, ControlAnswer

bool Decode(std::span<const uint8_t> payload, Hello& m);
bool Decode(std::span<const uint8_t> payload, Challenge& m);
bool Decode(std::span<const uint8_t> payload, LoginRequest& m);
bool Decode(std::span<const uint8_t> payload, LoginResult& m);
bool Decode(std::span<const uint8_t> payload, ErrorMessage& m);
bool Decode(std::span<const uint8_t> payload, Request& m);
bool Decode(std::span<const uint8_t> payload, Reply& m);
bool DecodeText(std::span<const uint8_t> payload, size_t maxBytes, std::string& text);

// The login proof: SHA-256 over the camera's nonce, the client's nonce, the user name, a zero
// byte and the password. Only this digest crosses the wire.
Digest LoginDigest(const Nonce& serverNonce, const Nonce& clientNonce, std::string_view user,
                   std::string_view password);
// Fresh random nonce.
Nonce RandomNonce();

} // namespace vx::netsdk::wire
