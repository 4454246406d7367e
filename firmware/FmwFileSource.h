#pragma once
// A package file. The payload is streamed in one pass with a small fixed buffer, whatever
// the size of the file: the file CRC and the image CRCs are computed from the same reads.

#include "firmware/FmwSource.h"

namespace vx::firmware {

class FmwFileSource final : public FmwSource {
public:
    // Reads are whole 1024-byte blocks of the payload, many at a time; the first block of
    // the payload takes the remainder of its length modulo 1024.
    static constexpr uint32_t BlockSize = 1024;
    static constexpr uint32_t ReadSize = 256 * BlockSize;

    FmwFileSource() = default;
    ~FmwFileSource() override;
    FmwFileSource(const FmwFileSource&) = delete;
    FmwFileSource& operator=(const FmwFileSource&) = delete;

    // False when the path cannot be opened as a regular file for reading.
    bool open(const char* path);

    uint64_t size() const override;
    const char* path() const override;
    bool read(uint64_t offset, void* out, size_t length) override;
    int checkDeclaredSize(uint32_t fmwSize, bool checkPayload) const override;
    int checkPayload(const stHdrFa& fixedArea, FmwCrcFunc crc) override;

private:
    int m_fd = -1;
    uint64_t m_size = 0;
    const char* m_path = nullptr;
};

} // namespace vx::firmware
