/*
 * Writes integers little-endian, and texts or blobs behind a length prefix, into a caller's
 * vector, and reads them back from a span. Every reader method goes through take(), which moves a
 * position forward. On the first shortfall take() clears m_ok, so each later read also fails and
 * returns zero or empty. A decoder can therefore read all fields without checks and test ok() or
 * finished() once.
 */
#include "sdk/netsdk/wire/ByteIo.h"

#include <cstring>

namespace vx::netsdk::wire {

void ByteWriter::u8(uint8_t value) { m_out.push_back(value); }

void ByteWriter::u16(uint16_t value)
{
    // Low byte first: 0x1234 is written as 0x34, then 0x12.
    m_out.push_back(static_cast<uint8_t>(value));
    m_out.push_back(static_cast<uint8_t>(value >> 8));
}

void ByteWriter::u32(uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        m_out.push_back(static_cast<uint8_t>(value >> shift));
}

void ByteWriter::u64(uint64_t value)
{
    for (int shift = 0; shift < 64; shift += 8)
        m_out.push_back(static_cast<uint8_t>(value >> shift));
}

void ByteWriter::bytes(std::span<const uint8_t> data) { m_out.insert(m_out.end(), data.begin(), data.end()); }

void ByteWriter::shortText(std::string_view text)
{
    // Texts over 65535 bytes are cut to 65535, so the 16-bit prefix and the bytes written always
    // agree.
    const size_t length = text.size() > 0xFFFF ? 0xFFFF : text.size();
    u16(static_cast<uint16_t>(length));
    bytes({reinterpret_cast<const uint8_t*>(text.data()), length});
}

void ByteWriter::longText(std::string_view text)
{
    u32(static_cast<uint32_t>(text.size()));
    bytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

void ByteWriter::shortBlob(std::span<const uint8_t> data)
{
    const size_t length = data.size() > 0xFFFF ? 0xFFFF : data.size();
    u16(static_cast<uint16_t>(length));
    bytes(data.first(length));
}

bool ByteReader::take(size_t count, const uint8_t*& where)
{
    // Compared as count > size - pos rather than pos + count > size, so a huge count cannot wrap
    // around. pos never exceeds size, so the subtraction cannot wrap either.
    if (!m_ok || count > m_data.size() - m_pos) {
        m_ok = false;
        return false;
    }
    where = m_data.data() + m_pos;
    m_pos += count;
    return true;
}

uint8_t ByteReader::u8()
{
    const uint8_t* p = nullptr;
    return take(1, p) ? p[0] : 0;
}

uint16_t ByteReader::u16()
{
    const uint8_t* p = nullptr;
    return take(2, p) ? static_cast<uint16_t>(p[0] | (p[1] << 8)) : 0;
}

uint32_t ByteReader::u32()
{
    const uint8_t* p = nullptr;
    if (!take(4, p))
        return 0;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t ByteReader::u64()
{
    // Low word first, matching the writer. If the first u32 fails the second fails too, and the
    // result is 0.
    const uint64_t low = u32();
    const uint64_t high = u32();
    return low | (high << 32);
}

bool ByteReader::bytes(uint8_t* out, size_t count)
{
    const uint8_t* p = nullptr;
    if (!take(count, p))
        return false;
    if (count)
        std::memcpy(out, p, count);
    return true;
}

std::string ByteReader::text(size_t length, size_t maxBytes)
{
    const uint8_t* p = nullptr;
    // The length is checked against maxBytes before any body bytes are taken, so an oversized
    // prefix fails the reader without consuming anything more.
    if (!m_ok || length > maxBytes || !take(length, p)) {
        m_ok = false;
        return {};
    }
    // A zero byte inside the text fails the reader, so a returned string never holds an embedded
    // zero.
    if (length && std::memchr(p, 0, length)) {
        m_ok = false;
        return {};
    }
    return std::string(reinterpret_cast<const char*>(p), length);
}

std::string ByteReader::shortText(size_t maxBytes) { return text(u16(), maxBytes); }

std::vector<uint8_t> ByteReader::shortBlob(size_t maxBytes)
{
    const size_t length = u16();
    const uint8_t* p = nullptr;
    if (!m_ok || length > maxBytes || !take(length, p)) {
        m_ok = false;
        return {};
    }
    return std::vector<uint8_t>(p, p + length);
}

std::span<const uint8_t> ByteReader::rest(size_t minBytes, size_t maxBytes)
{
    const size_t length = m_ok ? m_data.size() - m_pos : 0;
    const uint8_t* p = nullptr;
    if (!m_ok || length < minBytes || length > maxBytes || !take(length, p)) {
        m_ok = false;
        return {};
    }
    return {p, length};
}
std::string ByteReader::longText(size_t maxBytes) { return text(u32(), maxBytes); }

} // namespace vx::netsdk::wire
