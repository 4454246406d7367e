#pragma once
// Packages for the firmware tests and fuzz targets: a sample package, a writer of field
// values at fixed offsets, and a "reseal" that recomputes the CRCs of a (possibly
// malformed) package so that a test reaches the check it aims at.

#include "firmware/FmwLayout.h"
#include "firmware/FmwPackage.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vx::firmware::test {

using Bytes = std::vector<uint8_t>;

// Type 3; texts: [0] tag 1 "vexmund", [1] tag 4 the platform text, [2]..[4] tags 16.. the
// names of images 0..2; images of 3000, 5000 and 700 bytes with identifiers 0x1111..,
// 0x2222.., 0x3333...
inline constexpr char SamplePlatform[] = "IPC_XM530_V1.2.3.4_X";
Bytes SamplePackage();
// A package of `type` with `imageCount` images of `imageSize` bytes each; one text per
// image plus the leading texts the type's numbering needs.
Bytes PackageWithImages(int32_t type, uint32_t imageCount, uint32_t imageSize);

uint32_t ReadField(const Bytes& bytes, size_t offset);
void WriteField(Bytes& bytes, size_t offset, uint32_t value);
// Offsets of fields of the fixed area, its image entries and its mark entries.
constexpr size_t ImageField(uint32_t image, size_t fieldOffset)
{
    return offsetof(stHdrFa, img) + image * sizeof(FmwImageEntry) + fieldOffset;
}
constexpr size_t MarkField(uint32_t entry, size_t fieldOffset)
{
    return FixedAreaSize + entry * sizeof(va_mark) + fieldOffset;
}

enum ResealFlags : unsigned {
    ResealImages = 1u << 0, // image CRCs too (off: images keep their stored CRCs)
};
// Recomputes header_fa_crc, header_vamark_crc, header_crc and file_crc of whatever the
// bytes hold, reading only what is inside them.
void Reseal(Bytes& bytes, unsigned flags = 0);

using PackagePtr = std::unique_ptr<FmwPackage, decltype(&FmwClose)>;
struct Opened {
    PackagePtr package{nullptr, &FmwClose};
    int error = -1;
};
Opened OpenFile(const std::string& path);
// Opens a copy of the bytes in a block of exactly their size, so that a read beyond the
// block is a fault the sanitizers see.
Opened OpenCache(const Bytes& bytes, bool checkPayload = true, FmwCrcFunc crc = nullptr);
// Checks the bytes as they would arrive over a connection (FmwStreamCheck), fed in pieces of
// `piece` bytes (the last one shorter).
Opened OpenStream(const Bytes& bytes, size_t piece);

// A folder removed with its contents at destruction.
class TempFolder final {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::filesystem::path path() const { return m_path; }
    // Writes `bytes` to a file of this folder and returns its path.
    std::string write(const std::string& name, const Bytes& bytes) const;

private:
    std::filesystem::path m_path;
};

} // namespace vx::firmware::test
