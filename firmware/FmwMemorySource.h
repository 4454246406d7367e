/*
 * Declares the source that reads a package straight from a caller's memory block; it stores only
 * the pointer and the size, so the block must stay valid while the source is used.
 */
#pragma once
// A package in a caller's memory block, checked in place.

#include "firmware/FmwSource.h"

namespace vx::firmware {

class FmwMemorySource final : public FmwSource {
public:
    FmwMemorySource(const uint8_t* data, uint64_t size);

    uint64_t size() const override;
    const char* path() const override;
    bool read(uint64_t offset, void* out, size_t length) override;
    int checkDeclaredSize(uint32_t fmwSize, bool checkPayload) const override;
    int checkPayload(const stHdrFa& fixedArea, FmwCrcFunc crc) override;

private:
    uint32_t crcOf(uint64_t offset, uint32_t length, FmwCrcFunc crc) const;

    const uint8_t* m_data;
    uint64_t m_size;
};

} // namespace vx::firmware
