#pragma once
// Binary layouts of the package formats. All integers are 32-bit little-endian; the structs
// are read and written by copying bytes, so the host must be little-endian too.

#include "firmware/FmwPackage.h"

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "package fields are copied as they are stored (little-endian)");

namespace vx::firmware {

inline constexpr uint32_t FixedAreaSize = 248;
inline constexpr uint32_t VaMarkSize = 12;
inline constexpr uint32_t MaxImages = 8;
// header_fa_crc covers the fixed area from header_size (offset 24) to its end.
inline constexpr uint32_t FixedAreaCrcOffset = 24;
inline constexpr uint32_t FixedAreaCrcSize = FixedAreaSize - FixedAreaCrcOffset;
// file_crc covers the file from this offset to its end.
inline constexpr uint32_t FileCrcOffset = 12;

inline constexpr char FirmwareMagic[8] = {'Z', 'K', 'W', 'F', 'M', 'W', '2', '2'};
inline constexpr char AlgorithmMagic[8] = {'Z', 'K', 'W', 'A', 'L', 'G', '2', '2'};
// Types above this one are algorithm packages.
inline constexpr int32_t LastFirmwareType = 7;
// In a package of this type image i is named by text i + 1 instead of i + 2.
inline constexpr int32_t ShiftedTextType = 256;

struct FmwImageEntry {
    uint32_t identifier[2];
    uint32_t offset;
    uint32_t size; // 0: the entry holds no image
    uint32_t crc;
    uint32_t reserved;
};
static_assert(sizeof(FmwImageEntry) == 24);
static_assert(offsetof(FmwImageEntry, identifier) == 0);
static_assert(offsetof(FmwImageEntry, offset) == 8);
static_assert(offsetof(FmwImageEntry, size) == 12);
static_assert(offsetof(FmwImageEntry, crc) == 16);
static_assert(offsetof(FmwImageEntry, reserved) == 20);

// The fixed area at offset 0.
struct stHdrFa {
    char magic[8];
    uint32_t file_crc;
    uint32_t header_crc;
    uint32_t header_fa_crc;
    uint32_t header_vamark_crc;
    uint32_t header_size;
    uint32_t fmw_size;
    int32_t type;
    uint8_t descriptor[12];
    uint32_t va_nums;
    uint32_t img_nums;
    FmwImageEntry img[MaxImages];
};
static_assert(sizeof(stHdrFa) == FixedAreaSize);
static_assert(offsetof(stHdrFa, magic) == 0);
static_assert(offsetof(stHdrFa, file_crc) == 8);
static_assert(offsetof(stHdrFa, header_crc) == 12);
static_assert(offsetof(stHdrFa, header_fa_crc) == 16);
static_assert(offsetof(stHdrFa, header_vamark_crc) == 20);
static_assert(offsetof(stHdrFa, header_size) == FixedAreaCrcOffset);
static_assert(offsetof(stHdrFa, fmw_size) == 28);
static_assert(offsetof(stHdrFa, type) == 32);
static_assert(offsetof(stHdrFa, descriptor) == 36);
static_assert(offsetof(stHdrFa, va_nums) == 48);
static_assert(offsetof(stHdrFa, img_nums) == 52);
static_assert(offsetof(stHdrFa, img) == 56);

// One entry of the variable-area mark, stored right after the fixed area.
struct va_mark {
    uint32_t tag;
    uint32_t start; // file offset of the entry's text
    uint32_t size;  // bytes of the text
};
static_assert(sizeof(va_mark) == VaMarkSize);
static_assert(offsetof(va_mark, tag) == 0);
static_assert(offsetof(va_mark, start) == 4);
static_assert(offsetof(va_mark, size) == 8);

// The older "FIRMWARE88" header.
inline constexpr char LegacyMagic[8] = {'F', 'I', 'R', 'M', 'W', 'A', 'R', 'E'};
inline constexpr uint32_t LegacyPart1 = 1u << 0;
inline constexpr uint32_t LegacyPart2 = 1u << 1;
inline constexpr uint32_t LegacyPart3 = 1u << 2;

struct FmwLegacyHeader {
    char magic[8];
    uint32_t header_crc; // CRC of the whole header with this field taken as 0
    uint32_t total_size; // header plus the parts present
    uint32_t part_flags;
    uint8_t unused20[4];
    uint32_t part1_size;
    uint8_t unused28[264];
    uint32_t part2_size;
    char platform[256];
    uint8_t unused552[12];
    uint32_t part3_size;
    uint8_t unused568[988];
};
static_assert(sizeof(FmwLegacyHeader) == FMW_LEGACY_HEADER_SIZE);
static_assert(offsetof(FmwLegacyHeader, magic) == 0);
static_assert(offsetof(FmwLegacyHeader, header_crc) == 8);
static_assert(offsetof(FmwLegacyHeader, total_size) == 12);
static_assert(offsetof(FmwLegacyHeader, part_flags) == 16);
static_assert(offsetof(FmwLegacyHeader, part1_size) == 24);
static_assert(offsetof(FmwLegacyHeader, part2_size) == 292);
static_assert(offsetof(FmwLegacyHeader, platform) == 296);
static_assert(offsetof(FmwLegacyHeader, part3_size) == 564);

// The text that names image `image` in a package of type `packageType`.
constexpr uint32_t ImageTextIndex(int32_t packageType, uint32_t image)
{
    return packageType == ShiftedTextType ? image + 1 : image + 2;
}

} // namespace vx::firmware
