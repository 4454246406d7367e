#pragma once
// Whole-file reads and writes for building packages (never used to open one).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vx::firmware {

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path);
// Writes through a temporary file beside the target, so a failed write leaves no half file.
bool WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes);

} // namespace vx::firmware
