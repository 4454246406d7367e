/*
 * Builds the range CRC for a fixed area and compares its results with the fixed area's stored
 * CRCs, the file CRC first.
 */
#include "firmware/FmwPayloadCrcs.h"

#include "firmware/FmwLog.h"
#include "firmware/FmwSource.h"

#include <algorithm>

namespace vx::firmware {

FmwRangeCrc PayloadCrcs(const stHdrFa& fixedArea)
{
    ByteRange ranges[1 + MaxImages];
    // Unvalidated fields (a package still arriving) give empty ranges, never reversed ones.
    ranges[0] = {FileCrcOffset, std::max<uint64_t>(FileCrcOffset, fixedArea.fmw_size)};
    for (uint32_t i = 0; i < MaxImages; ++i) {
        const FmwImageEntry& image = fixedArea.img[i];
        // An unused entry gets the empty range at FileCrcOffset, which adds no cut of its own; a
        // used one is summed in 64 bits, so offset plus size cannot wrap.
        const uint64_t begin = image.size ? image.offset : FileCrcOffset;
        ranges[1 + i] = {begin, begin + image.size};
    }
    return FmwRangeCrc(ranges);
}

int ReportPayloadCrcs(const stHdrFa& fixedArea, const FmwRangeCrc& crcs, const char* path)
{
    // A file CRC mismatch returns before any image is checked or logged.
    const uint32_t fileCrc = crcs.crcOf(0);
    if (fileCrc != fixedArea.file_crc) {
        FmwLog("Sorry, crc[%u] is not equal to file_crc[%u], so quit...\n", fileCrc, fixedArea.file_crc);
        return FMW_ERR_FILE_CRC;
    }
    if (path)
        FmwLog("fmw file[%s] crc[%u] checked ok, then check each img file crc...\n", path, fileCrc);
    else
        FmwLog("fmw cache crc[%u] checked ok, then check each img file crc...\n", fileCrc);

    uint32_t imageCrcs[MaxImages] = {};
    for (uint32_t i = 0; i < MaxImages; ++i)
        imageCrcs[i] = crcs.crcOf(1 + i);
    return ReportImageCrcs(fixedArea, imageCrcs);
}

} // namespace vx::firmware
