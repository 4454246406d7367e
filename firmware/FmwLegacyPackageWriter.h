#pragma once
// Builds a package of the older "FIRMWARE88" form: the 1556-byte header (marker, header CRC,
// total size, part flags and sizes, platform text) followed by the parts present, in order.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::firmware {

class FmwLegacyPackageWriter final {
public:
    static constexpr int PartCount = 3;

    // Cut to 255 bytes so the field keeps its terminating zero.
    void setPlatform(std::string_view platform);
    // Marks part `part` (1 to 3) present with these bytes; false for another number.
    bool setPart(int part, std::vector<uint8_t> bytes);

    // None when the package would not fit the 32-bit total size.
    std::optional<std::vector<uint8_t>> build() const;
    // Replaces the file as a whole; false with the reason in `error` (too large, or the file
    // cannot be written: see WriteFileBytes).
    bool writeFile(const std::string& path, std::string& error) const;

private:
    std::string m_platform;
    std::array<std::optional<std::vector<uint8_t>>, PartCount> m_parts;
};

} // namespace vx::firmware
