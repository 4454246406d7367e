#pragma once
// The validation shared by both opens: fixed area, mark, texts, header CRC, then (when
// asked) the payload. On success the package holds the fixed area, the marks and the texts.

#include "firmware/FmwPackageHandle.h"
#include "firmware/FmwSource.h"

namespace vx::firmware {

struct FmwOpenOptions {
    bool checkPayload = true;
    FmwCrcFunc crc = nullptr; // null: the built-in CRC
};

// FMW_OK or the open error code; the package's contents are unspecified on error.
int DeserializePackage(FmwSource& source, const FmwOpenOptions& options, FmwPackage& package);

} // namespace vx::firmware
