#pragma once
// The older "FIRMWARE88" package form: reading the start of a file for CheckLegacyHeader
// (declared in FmwPackage.h) and the platform text of a checked header.

#include "firmware/FmwPackage.h"

#include <array>
#include <cstdint>
#include <string>

namespace vx::firmware {

using LegacyHeaderBlock = std::array<uint8_t, FMW_LEGACY_READ_SIZE>;

// The first FMW_LEGACY_READ_SIZE bytes of a file, zero-filled when it is shorter. False when
// the file cannot be opened or read.
bool ReadLegacyHeaderBlock(const char* path, LegacyHeaderBlock& block);

// The zero-terminated platform text of a header (never beyond its 256-byte field).
std::string LegacyPlatformText(const uint8_t* header);

} // namespace vx::firmware
