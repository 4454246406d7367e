#pragma once
// Whole-file reads and writes for building packages (never used to open one).
//
// Inputs come from a user's description, so a read takes only a regular file (a folder, a
// device such as /dev/zero, a FIFO are refused without blocking), at most `maxBytes` of it,
// and a read error is an error, never a short file. Writes replace the file as a whole
// (platform::AtomicFileWrite): a device, a folder or a read-only file is never replaced.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vx::firmware {

// The file's bytes, or none with the reason in `error` ("<path>: <reason>").
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, uint64_t maxBytes, std::string& error);
// False with the reason in `error`; the target is then unchanged.
bool WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

} // namespace vx::firmware
