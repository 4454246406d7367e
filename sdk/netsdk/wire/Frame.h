#pragma once
// The framing of every TCP connection between the SDK and a camera (docs/protocol.md):
// a 16-byte header (magic, type, flags, sequence, payload length, little-endian) followed by
// the payload. The reader checks each header before it buffers the payload, so a hostile
// peer can make it hold at most one frame of the largest size its type allows.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vx::netsdk::wire {

constexpr uint32_t FrameMagic = 0x314E5856; // "VXN1"
constexpr size_t FrameHeaderSize = 16;
// Largest payload of any frame type.
constexpr uint32_t MaxFramePayload = 1u << 20;

enum class FrameType : uint16_t {
    Hello = 0x0001,
    Challenge = 0x0002,
    LoginRequest = 0x0003,
    LoginResult = 0x0004,
    Bye = 0x0005,
    Error = 0x0006,
    KeepAlive = 0x0010,
    KeepAliveAck = 0x0011,
    Request = 0x0020,
    Reply = 0x0021,
    LabInfoRequest = 0x0040,
    LabInfo = 0x0041,
    ControlCommand = 0x0050,
    ControlAnswer = 0x0051,
    FileBegin = 0x0101,
    FileAnswer = 0x0102,
    FileChunk = 0x0103,
    FileProgress = 0x0104,
    FileResult = 0x0105,
    StreamOpen = 0x0301,
    StreamHeader = 0x0302,
    StreamBlock = 0x0303,
    StreamEnd = 0x0304,
};

// Largest payload accepted for a type; 0 for a type that carries none. False for an unknown type.
bool FramePayloadLimit(uint16_t type, uint32_t& limit);

struct Frame {
    FrameType type = FrameType::KeepAlive;
    uint32_t sequence = 0;
    std::vector<uint8_t> payload;
};

// Appends one encoded frame. The caller keeps payloads within the type's limit.
void AppendFrame(std::vector<uint8_t>& out, FrameType type, uint32_t sequence, std::span<const uint8_t> payload);

// Incremental reader of one connection's byte stream.
class FrameReader final {
public:
    enum class Result { NeedMore, Frame, Bad };

    // Takes only frames of these types from now on (all types again for an empty list); any
    // other type breaks the stream, and room() then allows one frame of the largest of them,
    // so a peer that has not logged in cannot make us buffer a large frame.
    void acceptOnly(std::span<const FrameType> types);
    // Bytes that may be appended now without exceeding one largest frame.
    size_t room() const;
    // Appends received bytes; false (and Bad from then on) when more than room() is given.
    bool append(const uint8_t* data, size_t size);
    // Takes the next complete frame. Bad means the stream is broken: close the connection.
    Result next(Frame& out);
    size_t buffered() const { return m_buffer.size() - m_start; }

private:
    std::vector<uint8_t> m_buffer;
    size_t m_start = 0;
    bool m_bad = false;
    std::vector<FrameType> m_accepted; // empty: every type
    uint32_t m_largestPayload = MaxFramePayload;
};

} // namespace vx::netsdk::wire
