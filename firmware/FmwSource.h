#pragma once
// Where the bytes of a package being opened come from: a file or a caller's memory block.
// The header is read piece by piece; the payload check is the source's own, because a file
// is streamed while a memory block is checked in place.

#include "firmware/FmwLayout.h"
#include "firmware/FmwPackage.h"

#include <cstddef>
#include <cstdint>

namespace vx::firmware {

class FmwSource {
public:
    virtual ~FmwSource() = default;

    // The number of bytes that can be read from offset 0.
    virtual uint64_t size() const = 0;
    // The path for the log lines of a file; null for a memory block.
    virtual const char* path() const = 0;
    // Reads exactly `length` bytes at `offset`, or fails.
    virtual bool read(uint64_t offset, void* out, size_t length) = 0;
    // FMW_OK when the declared package size fits the source, else FMW_ERR_PACKAGE_SIZE
    // (logged).
    virtual int checkDeclaredSize(uint32_t fmwSize, bool checkPayload) const = 0;
    // Checks file_crc and every image CRC of a package whose fixed area has been validated
    // (images inside fmw_size, fmw_size fitting the source). Logs as it goes.
    virtual int checkPayload(const stHdrFa& fixedArea, FmwCrcFunc crc) = 0;
};

// Logs each image's CRC against its entry in order and returns FMW_ERR_IMAGE at the first
// mismatch. `computed` holds the CRC of every entry whose size is not 0.
int ReportImageCrcs(const stHdrFa& fixedArea, const uint32_t (&computed)[MaxImages]);

} // namespace vx::firmware
