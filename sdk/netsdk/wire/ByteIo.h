#pragma once
// Little-endian writer and a bounds-checked reader for the payloads of frames and datagrams.
// The reader never reads past its span: the first failed read makes it fail for good, so a
// decoder reads every field and checks ok() once at the end.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx::netsdk::wire {

class ByteWriter final {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : m_out(out) {}
    void u8(uint8_t value);
    void u16(uint16_t value);
    void u32(uint32_t value);
    void u64(uint64_t value);
    void bytes(std::span<const uint8_t> data);
    // A text with a 16-bit length in front.
    void shortText(std::string_view text);
    // A text with a 32-bit length in front.
    void longText(std::string_view text);
    // Bytes (zeros allowed) with a 16-bit length in front.
    void shortBlob(std::span<const uint8_t> data);

private:
    std::vector<uint8_t>& m_out;
};

class ByteReader final {
public:
    explicit ByteReader(std::span<const uint8_t> data) : m_data(data) {}
    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    uint64_t u64();
    bool bytes(uint8_t* out, size_t count);
    // Texts longer than maxBytes or holding a zero byte fail the reader.
    std::string shortText(size_t maxBytes);
    std::string longText(size_t maxBytes);
    // Bytes with a 16-bit length in front; more than maxBytes fails the reader.
    std::vector<uint8_t> shortBlob(size_t maxBytes);
    // Everything not yet read (the reader is then at its end); fails on fewer than minBytes
    // or more than maxBytes. The span points into the reader's data.
    std::span<const uint8_t> rest(size_t minBytes, size_t maxBytes);
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_ok && m_pos == m_data.size(); }
    // True when every byte was read and nothing failed: the whole payload was well formed.
    bool finished() const { return atEnd(); }

private:
    bool take(size_t count, const uint8_t*& where);
    std::string text(size_t length, size_t maxBytes);

    std::span<const uint8_t> m_data;
    size_t m_pos = 0;
    bool m_ok = true;
};

} // namespace vx::netsdk::wire
