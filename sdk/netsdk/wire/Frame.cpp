/*
 * Writes frames with 16-byte headers and parses a TCP byte stream into them step by step.
 * FramePayloadLimit maps each type to its largest payload. acceptOnly uses it to size the buffer
 * cap for the allowed types, and next uses it to reject a header whose length exceeds the type's
 * limit. A caller appends at most room() received bytes, then calls next until it returns
 * NeedMore. Once Bad is returned, every later call fails.
 */
#include "sdk/netsdk/wire/Frame.h"

#include "sdk/netsdk/wire/ByteIo.h"
#include "sdk/netsdk/wire/FileMessages.h"
#include "sdk/netsdk/wire/Messages.h"
#include "sdk/netsdk/wire/StreamMessages.h"

#include <algorithm>

namespace vx::netsdk::wire {

bool FramePayloadLimit(uint16_t type, uint32_t& limit)
{
    // A type value with no case here falls through to return false, so unknown types are rejected.
    switch (static_cast<FrameType>(type)) {
    case FrameType::Hello: limit = HelloSize; return true;
    case FrameType::Challenge: limit = ChallengeSize; return true;
    case FrameType::LoginRequest: limit = MaxLoginRequestSize; return true;
    case FrameType::LoginResult: limit = LoginResultSize; return true;
    case FrameType::Bye:
    case FrameType::KeepAlive:
    case FrameType::KeepAliveAck:
    case FrameType::LabInfoRequest: limit = 0; return true;
    case FrameType::Error: limit = MaxErrorSize; return true;
    case FrameType::Request: limit = MaxRequestSize; return true;
    case FrameType::Reply: limit = MaxReplySize; return true;
    case FrameType::LabInfo: limit = MaxLabInfoSize; return true;
    case FrameType::ControlCommand: limit = MaxControlCommandSize; return true;
    case FrameType::ControlAnswer: limit = MaxControlAnswerSize; return true;
    case FrameType::FileBegin: limit = MaxFileBeginSize; return true;
    case FrameType::FileAnswer: limit = FileAnswerSize; return true;
    case FrameType::FileChunk: limit = MaxFileChunkSize; return true;
    case FrameType::FileProgress: limit = FileProgressSize; return true;
    case FrameType::FileResult: limit = FileResultSize; return true;
    case FrameType::StreamOpen: limit = StreamOpenSize; return true;
    case FrameType::StreamHeader: limit = MaxStreamHeaderSize; return true;
    case FrameType::StreamBlock: limit = MaxStreamBlockSize; return true;
    case FrameType::StreamEnd: limit = StreamEndSize; return true;
    }
    return false;
}

void AppendFrame(std::vector<uint8_t>& out, FrameType type, uint32_t sequence, std::span<const uint8_t> payload)
{
    ByteWriter w(out);
    w.u32(FrameMagic);
    w.u16(static_cast<uint16_t>(type));
    w.u16(0);
    w.u32(sequence);
    w.u32(static_cast<uint32_t>(payload.size()));
    w.bytes(payload);
}

void FrameReader::acceptOnly(std::span<const FrameType> types)
{
    m_accepted.assign(types.begin(), types.end());
    // An empty list restores the full MaxFramePayload cap. Otherwise the cap starts at 0 and
    // becomes the largest limit among the listed types, so a list of payload-free types allows
    // only a 16-byte header.
    m_largestPayload = m_accepted.empty() ? MaxFramePayload : 0;
    for (FrameType type : m_accepted) {
        uint32_t limit = 0;
        if (FramePayloadLimit(static_cast<uint16_t>(type), limit))
            m_largestPayload = std::max(m_largestPayload, limit);
    }
}

size_t FrameReader::room() const
{
    const size_t cap = FrameHeaderSize + m_largestPayload;
    // min guards against buffered() exceeding cap after acceptOnly has lowered it; room is then 0
    // instead of wrapping around.
    return m_bad ? 0 : cap - std::min(cap, buffered());
}

bool FrameReader::append(const uint8_t* data, size_t size)
{
    if (m_bad || size > room()) {
        m_bad = true;
        return false;
    }
    // Space is reclaimed before inserting. A fully consumed buffer is cleared, and once more than
    // 64 KiB of consumed bytes lie at the front they are erased, so the vector does not keep
    // growing.
    if (m_start > 0 && m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    } else if (m_start > 65536) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<long>(m_start));
        m_start = 0;
    }
    m_buffer.insert(m_buffer.end(), data, data + size);
    return true;
}

FrameReader::Result FrameReader::next(Frame& out)
{
    if (m_bad)
        return Result::Bad;
    if (buffered() < FrameHeaderSize)
        return Result::NeedMore;
    ByteReader header({m_buffer.data() + m_start, FrameHeaderSize});
    const uint32_t magic = header.u32();
    const uint16_t type = header.u16();
    const uint16_t flags = header.u16();
    const uint32_t sequence = header.u32();
    const uint32_t length = header.u32();
    uint32_t limit = 0;
    const bool accepted = m_accepted.empty() || std::find(m_accepted.begin(), m_accepted.end(),
                                                         static_cast<FrameType>(type)) != m_accepted.end();
    // The header is judged before its payload arrives, so an oversized or unexpected frame fails
    // at once instead of being buffered.
    if (magic != FrameMagic || flags != 0 || !accepted || !FramePayloadLimit(type, limit) || length > limit) {
        m_bad = true;
        return Result::Bad;
    }
    if (buffered() - FrameHeaderSize < length)
        return Result::NeedMore;
    const uint8_t* payload = m_buffer.data() + m_start + FrameHeaderSize;
    out.type = static_cast<FrameType>(type);
    out.sequence = sequence;
    // The payload is copied out, so out stays valid after the buffer is compacted or cleared.
    out.payload.assign(payload, payload + length);
    m_start += FrameHeaderSize + length;
    if (m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    }
    return Result::Frame;
}

} // namespace vx::netsdk::wire
