#pragma once
// The small text description from which `fwpack build` makes a package. One setting per
// line, `#` starts a comment, blank lines are ignored:
//
//   format = package            (default) or FIRMWARE88
//   type = 3                    package type (decimal, or hex with 0x)
//   descriptor = 0011...        12 bytes as 24 hex digits (default all zero)
//   text 4 = IPC_CHIP_V1.2.3.4  a tagged text, in package order
//   image 0x10 = kernel.bin     an image file with its identifier, in table order
//   platform = IPC_CHIP_V1.2.3.4_X   (FIRMWARE88) the platform text
//   part 1 = part1.bin               (FIRMWARE88) part 1, 2 or 3
//
// File names are relative to the description's folder.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vx::fwpack {

struct PackageDescription {
    struct Text {
        uint32_t tag = 0;
        std::string text;
    };
    struct Image {
        uint64_t identifier = 0;
        std::string path;
    };
    struct Part {
        int number = 0;
        std::string path;
    };

    bool legacy = false;
    int32_t type = 0;
    std::array<uint8_t, 12> descriptor{};
    std::vector<Text> texts;
    std::vector<Image> images;
    std::string platform;
    std::vector<Part> parts;
};

// Parses a description; on failure returns false with a message naming the line.
bool ParsePackageDescription(const std::string& path, PackageDescription& out, std::string& error);

} // namespace vx::fwpack
