/*
 * Encodes and decodes the payloads of the file-transfer frames with ByteWriter and ByteReader.
 * FileAnswer and FileResult share helpers that handle a transfer id and a 32-bit status. Decoding
 * a FileBegin ties the announced size to the per-kind limit from MaxFileBytes. Chunks are handled
 * apart: AppendFileChunkFrame writes the whole frame header itself and leaves room for the data,
 * and a decoded FileChunk refers into the payload instead of copying it.
 */
#include "sdk/netsdk/wire/FileMessages.h"

#include "sdk/netsdk/wire/ByteIo.h"
#include "sdk/netsdk/wire/Frame.h"

namespace vx::netsdk::wire {

namespace {

// FileAnswer and FileResult share one layout: the transfer, then a status up to `last`.
template <class Message>
std::vector<uint8_t> encodeTransferStatus(const Message& m)
{
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.u32(m.transfer);
    w.u32(static_cast<uint32_t>(m.status));
    return out;
}

template <class Message, class Status>
bool decodeTransferStatus(std::span<const uint8_t> payload, Message& m, Status last)
{
    ByteReader r(payload);
    m.transfer = r.u32();
    const uint32_t status = r.u32();
    // The cast comes before the range check, but a status above last makes the function return
    // false, so callers should use m.status only on true.
    m.status = static_cast<Status>(status);
    return r.finished() && status <= static_cast<uint32_t>(last);
}

} // namespace

uint32_t MaxFileBytes(FileKind kind)
{
    switch (kind) {
    case FileKind::Config: return MaxConfigFileBytes;
    case FileKind::Audio: return MaxAudioFileBytes;
    case FileKind::Firmware: return MaxFirmwareFileBytes;
    }
    return 0;
}

std::vector<uint8_t> Encode(const FileBegin& m)
{
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.u32(m.transfer);
    w.u16(static_cast<uint16_t>(m.kind));
    w.u16(0);
    w.u32(m.size);
    w.shortText(m.name);
    return out;
}

bool Decode(std::span<const uint8_t> payload, FileBegin& m)
{
    ByteReader r(payload);
    m.transfer = r.u32();
    const uint16_t kind = r.u16();
    const uint16_t reserved = r.u16();
    m.size = r.u32();
    m.name = r.shortText(MaxFileNameBytes);
    m.kind = static_cast<FileKind>(kind);
    const uint32_t limit = MaxFileBytes(m.kind);
    // An unknown kind is rejected through limit 0. For example, a Config file of size 0 or over
    // MaxConfigFileBytes (1 MiB) is refused.
    return r.finished() && reserved == 0 && limit != 0 && m.size >= 1 && m.size <= limit;
}

std::vector<uint8_t> Encode(const FileAnswer& m) { return encodeTransferStatus(m); }

bool Decode(std::span<const uint8_t> payload, FileAnswer& m)
{
    return decodeTransferStatus(payload, m, FileAnswerStatus::TooLarge);
}

std::span<uint8_t> AppendFileChunkFrame(std::vector<uint8_t>& out, uint32_t transfer, uint32_t offset, uint32_t size)
{
    ByteWriter w(out);
    w.u32(FrameMagic);
    w.u16(static_cast<uint16_t>(FrameType::FileChunk));
    w.u16(0);
    w.u32(0);
    // The frame length counts the 8-byte transfer and offset fields plus the data; 4096 data bytes
    // give length 4104. The sequence field is written as 0.
    w.u32(FileChunkHeaderSize + size);
    w.u32(transfer);
    w.u32(offset);
    const size_t at = out.size();
    // The returned span covers the newly added, value-initialised bytes. Any later growth of out
    // can reallocate and invalidate it, so fill it before appending more.
    out.resize(at + size);
    return {out.data() + at, size};
}

bool Decode(std::span<const uint8_t> payload, FileChunk& m)
{
    ByteReader r(payload);
    m.transfer = r.u32();
    m.offset = r.u32();
    // rest() takes all remaining bytes and requires 1 to MaxChunkBytes of them, so an empty chunk
    // fails.
    m.data = r.rest(1, MaxChunkBytes);
    return r.finished();
}

std::vector<uint8_t> Encode(const FileProgress& m)
{
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.u32(m.transfer);
    w.u32(m.received);
    return out;
}

bool Decode(std::span<const uint8_t> payload, FileProgress& m)
{
    ByteReader r(payload);
    m.transfer = r.u32();
    m.received = r.u32();
    return r.finished();
}

std::vector<uint8_t> Encode(const FileResult& m) { return encodeTransferStatus(m); }

bool Decode(std::span<const uint8_t> payload, FileResult& m)
{
    return decodeTransferStatus(payload, m, FileResultStatus::Failed);
}

} // namespace vx::netsdk::wire
