#pragma once
// A package file. The payload passes once, whatever the size of the file: the file CRC and
// the image CRCs are computed from the same bytes. It is read through a mapping of bounded
// size (FmwMappedRange.h); where a window cannot be mapped, the rest is read into a small
// fixed buffer.

#include "firmware/FmwSource.h"

namespace vx::firmware {

class FmwRangeCrc;

class FmwFileSource final : public FmwSource {
public:
    // Reads are whole 1024-byte blocks of the payload, many at a time; the first block of
    // the payload takes the remainder of its length modulo 1024.
    static constexpr uint32_t BlockSize = 1024;
    static constexpr uint32_t ReadSize = 256 * BlockSize;

    // How the payload is taken in: the mapping (with reads where it cannot map), or reads
    // only (the benchmark compares the two; the tests run every case both ways).
    enum class Payload { Mapped, Read };

    FmwFileSource() = default;
    ~FmwFileSource() override;
    FmwFileSource(const FmwFileSource&) = delete;
    FmwFileSource& operator=(const FmwFileSource&) = delete;

    // False when the path cannot be opened as a regular file for reading.
    bool open(const char* path);
    void setPayloadReading(Payload way) { m_payload = way; }

    uint64_t size() const override;
    const char* path() const override;
    bool read(uint64_t offset, void* out, size_t length) override;
    int checkDeclaredSize(uint32_t fmwSize, bool checkPayload) const override;
    int checkPayload(const stHdrFa& fixedArea, FmwCrcFunc crc) override;

private:
    // Feeds [position, end) to `crcs` by reads: FMW_OK, FMW_ERR_NO_HANDLE_MEMORY for the
    // buffer, FMW_ERR_FILE_CRC (logged) for a failed read.
    int readPayload(FmwRangeCrc& crcs, uint64_t position, uint64_t end, uint64_t firstBlockEnd);
    void logReadFailure(uint64_t position) const;
    // The file's size now (0 when it cannot be asked).
    uint64_t currentSize() const;

    Payload m_payload = Payload::Mapped;
    int m_fd = -1;
    uint64_t m_size = 0;
    const char* m_path = nullptr;
};

} // namespace vx::firmware
