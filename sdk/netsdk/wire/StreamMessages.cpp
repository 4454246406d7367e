/*
 * Encodes and decodes the payloads of a live-stream connection: StreamOpen from the client, then
 * StreamHeader, StreamBlock frames and StreamEnd from the camera. Encoders write fixed-order
 * fields through ByteWriter. Decoders read them back through ByteReader, reject nonzero reserved
 * fields and out-of-range values, and leave the final verdict to r.finished(). StreamBlock is the
 * exception: it is appended as a whole frame on encode, and decoded as a view into the payload
 * rather than a copy.
 */
#include "sdk/netsdk/wire/StreamMessages.h"

#include "sdk/netsdk/wire/ByteIo.h"
#include "sdk/netsdk/wire/Frame.h"

namespace vx::netsdk::wire {
namespace {

// Writes the four characters unchecked, while readFourCc rejects anything outside printable ASCII,
// so a code holding a NUL byte encodes but never decodes.
void writeFourCc(ByteWriter& w, const FourCc& code)
{
    w.bytes({reinterpret_cast<const uint8_t*>(code.data()), code.size()});
}

// Four printable ASCII characters.
bool readFourCc(ByteReader& r, FourCc& code)
{
    uint8_t bytes[4] = {};
    if (!r.bytes(bytes, 4))
        return false;
    for (size_t i = 0; i < 4; ++i) {
        // 0x20..0x7E is space through tilde; on a bad byte, code may already hold the characters
        // before it.
        if (bytes[i] < 0x20 || bytes[i] > 0x7E)
            return false;
        code[i] = static_cast<char>(bytes[i]);
    }
    return true;
}

} // namespace

std::vector<uint8_t> Encode(const StreamOpen& m)
{
    std::vector<uint8_t> out;
    ByteWriter w(out);
    // Three 32-bit fields, 12 bytes in all (StreamOpenSize); the signed values travel as their
    // two's-complement bits, so playValue -1 goes out as 0xFFFFFFFF and Decode casts it back.
    w.u32(m.stream);
    w.u32(static_cast<uint32_t>(m.playValue));
    w.u32(static_cast<uint32_t>(m.constant));
    return out;
}

bool Decode(std::span<const uint8_t> payload, StreamOpen& m)
{
    ByteReader r(payload);
    m.stream = r.u32();
    m.playValue = static_cast<int32_t>(r.u32());
    m.constant = static_cast<int32_t>(r.u32());
    return r.finished();
}

std::vector<uint8_t> Encode(const StreamHeader& m)
{
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.u32(m.stream);
    w.u8(m.hasVideo ? 1 : 0);
    w.u8(m.hasAudio ? 1 : 0);
    w.u16(0);
    if (m.hasVideo) {
        const VideoFormat& v = m.video;
        writeFourCc(w, v.codec);
        w.u16(v.width);
        w.u16(v.height);
        w.u16(v.frameRateNum);
        w.u16(v.frameRateDen);
        w.u32(v.bitRate);
        w.u16(v.keyInterval);
        w.u16(0);
        w.shortBlob(v.config);
    }
    if (m.hasAudio) {
        const AudioFormat& a = m.audio;
        writeFourCc(w, a.codec);
        w.u32(a.sampleRate);
        w.u16(a.channels);
        w.u16(a.bitsPerSample);
        w.u32(a.samplesPerBlock);
    }
    return out;
}

bool Decode(std::span<const uint8_t> payload, StreamHeader& m)
{
    ByteReader r(payload);
    // Resets m so that a section absent from the wire keeps its defaults (H264, PCMU and so on)
    // rather than values from an earlier decode.
    m = {};
    m.stream = r.u32();
    const uint8_t video = r.u8();
    const uint8_t audio = r.u8();
    const uint16_t reserved = r.u16();
    // Each presence byte must be exactly 0 or 1; a 2 is rejected, not taken as present.
    if (!r.ok() || video > 1 || audio > 1 || reserved != 0)
        return false;
    m.hasVideo = video == 1;
    m.hasAudio = audio == 1;
    if (m.hasVideo) {
        VideoFormat& v = m.video;
        if (!readFourCc(r, v.codec))
            return false;
        v.width = r.u16();
        v.height = r.u16();
        v.frameRateNum = r.u16();
        v.frameRateDen = r.u16();
        v.bitRate = r.u32();
        v.keyInterval = r.u16();
        const uint16_t reserved2 = r.u16();
        v.config = r.shortBlob(MaxCodecConfigBytes);
        if (!r.ok() || reserved2 != 0 || v.width == 0 || v.height == 0 || v.frameRateNum == 0 || v.frameRateDen == 0)
            return false;
    }
    if (m.hasAudio) {
        AudioFormat& a = m.audio;
        if (!readFourCc(r, a.codec))
            return false;
        a.sampleRate = r.u32();
        a.channels = r.u16();
        a.bitsPerSample = r.u16();
        a.samplesPerBlock = r.u32();
        // Audio limits are 1..192000 Hz, 1..8 channels, 1..32 bits and 1..192000 samples per
        // block; the defaults 8000, 1, 8 and 320 pass.
        if (!r.ok() || a.sampleRate == 0 || a.sampleRate > 192000 || a.channels == 0 || a.channels > 8 ||
            a.bitsPerSample == 0 || a.bitsPerSample > 32 || a.samplesPerBlock == 0 || a.samplesPerBlock > 192000)
            return false;
    }
    return r.finished();
}

void AppendStreamBlockFrame(std::vector<uint8_t>& out, BlockKind kind, uint8_t flags, uint64_t timestampUs,
                            std::span<const uint8_t> data)
{
    ByteWriter w(out);
    w.u32(FrameMagic);
    w.u16(static_cast<uint16_t>(FrameType::StreamBlock));
    w.u16(0);
    w.u32(0);
    // Appends to out without clearing it; the length counts the 12-byte block header plus the
    // data, so 1000 data bytes give 1012.
    w.u32(static_cast<uint32_t>(StreamBlockHeaderSize + data.size()));
    w.u8(static_cast<uint8_t>(kind));
    w.u8(flags);
    w.u16(0);
    w.u64(timestampUs);
    w.bytes(data);
}

bool Decode(std::span<const uint8_t> payload, StreamBlock& m)
{
    ByteReader r(payload);
    const uint8_t kind = r.u8();
    m.flags = r.u8();
    const uint16_t reserved = r.u16();
    m.timestampUs = r.u64();
    // data is a span into payload, valid only while the buffer behind payload lives; it must hold
    // 1..MaxBlockBytes bytes.
    m.data = r.rest(1, MaxBlockBytes);
    m.kind = static_cast<BlockKind>(kind);
    // kind is stored before these checks, so after a false return m may hold an unlisted kind.
    // Audio blocks must carry no flags; video blocks may carry only BlockKeyFrame.
    return r.finished() && kind <= static_cast<uint8_t>(BlockKind::Audio) && (m.flags & ~BlockKeyFrame) == 0 &&
           reserved == 0 && (m.kind == BlockKind::Video || m.flags == 0);
}

std::vector<uint8_t> Encode(const StreamEnd& m)
{
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.u32(m.reason);
    return out;
}

bool Decode(std::span<const uint8_t> payload, StreamEnd& m)
{
    ByteReader r(payload);
    m.reason = r.u32();
    return r.finished();
}

} // namespace vx::netsdk::wire
