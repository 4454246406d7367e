#pragma once
// The CRCs of a package's payload computed in one pass over its bytes, shared by the two ways
// a payload can pass once: a file (FmwFileSource) and a package arriving over a connection
// (FmwStreamCheck). Range 0 is the file CRC's (offset 12 to fmw_size), range 1 + i image i's
// (empty for an unused entry).

#include "firmware/FmwLayout.h"
#include "firmware/FmwRangeCrc.h"

namespace vx::firmware {

// The ranges of the fixed area as it stands (a file_crc range ending before offset 12 is empty).
FmwRangeCrc PayloadCrcs(const stHdrFa& fixedArea);

// Compares the computed CRCs with file_crc and each image's entry, logging as it goes (the
// file's line names `path`, a package without one is logged as a memory block is); FMW_OK,
// FMW_ERR_FILE_CRC or FMW_ERR_IMAGE. The stream must have been fed to its end.
int ReportPayloadCrcs(const stHdrFa& fixedArea, const FmwRangeCrc& crcs, const char* path);

} // namespace vx::firmware
