#pragma once
// Builds a package: the fixed area, the mark, the texts and the images laid out one after
// another, with every CRC filled in. Texts are kept in the order they are added; the text
// that names image i is text ImageTextIndex(type, i) (FmwLayout.h), so callers add the
// package's own texts first, then one per image.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::firmware {

class FmwPackageWriter final {
public:
    // Firmware types 0-7 get the firmware magic, 8 and above the algorithm magic.
    void setType(int32_t type);
    void setDescriptor(const std::array<uint8_t, 12>& descriptor);
    // Stored with a terminating zero unless `terminate` is false (an empty text without the
    // zero is an entry of size 0).
    void addText(uint32_t tag, std::string_view text, bool terminate = true);
    // False when the table already holds 8 images.
    bool addImage(uint64_t identifier, std::vector<uint8_t> bytes);

    // None when the package would not fit the 32-bit sizes of the format.
    std::optional<std::vector<uint8_t>> build() const;
    // Replaces the file as a whole; false with the reason in `error` (too large, or the file
    // cannot be written: see WriteFileBytes).
    bool writeFile(const std::string& path, std::string& error) const;

private:
    struct Text {
        uint32_t tag;
        std::string bytes;
    };
    struct Image {
        uint64_t identifier;
        std::vector<uint8_t> bytes;
    };

    int32_t m_type = 0;
    std::array<uint8_t, 12> m_descriptor{};
    std::vector<Text> m_texts;
    std::vector<Image> m_images;
};

} // namespace vx::firmware
