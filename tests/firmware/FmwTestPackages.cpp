/*
 * Builds firmware packages for the tests with FmwPackageWriter, corrupts them field by field, and
 * recomputes their CRCs with zlib's crc32 so that a corrupted package fails only at the check a
 * test aims at. The same bytes can be opened three ways: as a file on disk, as an in-memory block
 * of exactly their size, or fed to FmwStreamCheck in pieces. Each way returns an Opened that owns
 * the package and holds the error code. TempFolder gives each test its own folder for those files.
 */
#include "tests/firmware/FmwTestPackages.h"

#include "firmware/FmwPackageWriter.h"
#include "firmware/FmwStreamCheck.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>
#include <unistd.h>

namespace vx::firmware::test {

namespace {

// Byte i is seed + 31*i + (i >> 7), kept to 8 bits: with seed 1, i=0 gives 1 and i=256 gives 3, so
// the 256-byte blocks differ from one another and a shifted or swapped block changes an image CRC.
Bytes patterned(size_t size, uint8_t seed)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 31 + (i >> 7));
    return bytes;
}

// zlib's CRC, independent of the library's own.
uint32_t referenceCrc(uint32_t crc, const uint8_t* data, size_t size)
{
    return static_cast<uint32_t>(crc32(crc, data, static_cast<uInt>(size)));
}

} // namespace

Bytes SamplePackage()
{
    FmwPackageWriter writer;
    writer.setType(3);
    writer.setDescriptor({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    writer.addText(1, "vexmund");
    writer.addText(4, SamplePlatform);
    writer.addText(16, "uImage");
    writer.addText(17, "rootfs");
    writer.addText(18, "web");
    writer.addImage(0x1111111111111111ull, patterned(3000, 1));
    writer.addImage(0x2222222222222222ull, patterned(5000, 2));
    writer.addImage(0x3333333333333333ull, patterned(700, 3));
    return *writer.build();
}

Bytes PackageWithImages(int32_t type, uint32_t imageCount, uint32_t imageSize)
{
    FmwPackageWriter writer;
    writer.setType(type);
    // Adds as many numbered texts as the type places before image 0's text, so that each image's
    // own text (tags 100 and up) lines up with its image.
    const uint32_t leading = ImageTextIndex(type, 0);
    for (uint32_t i = 0; i < leading; ++i)
        writer.addText(i + 1, "leading text " + std::to_string(i));
    for (uint32_t i = 0; i < imageCount; ++i) {
        writer.addText(100 + i, "image " + std::to_string(i));
        writer.addImage(i + 1, patterned(imageSize, static_cast<uint8_t>(i)));
    }
    return *writer.build();
}

uint32_t ReadField(const Bytes& bytes, size_t offset)
{
    uint32_t value = 0;
    // memcpy reads in host byte order and needs no alignment; the caller must make sure offset + 4
    // lies within the bytes.
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

void WriteField(Bytes& bytes, size_t offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

void Reseal(Bytes& bytes, unsigned flags)
{
    if (bytes.size() < FixedAreaSize)
        return;
    stHdrFa fixedArea;
    std::memcpy(&fixedArea, bytes.data(), sizeof fixedArea);
    const uint64_t size = bytes.size();
    // Image CRCs are stored inside the fixed area, so they are set before header_fa_crc is
    // computed over it.
    if (flags & ResealImages) {
        for (FmwImageEntry& image : fixedArea.img)
            if (image.size && uint64_t{image.offset} + image.size <= size)
                image.crc = referenceCrc(0, bytes.data() + image.offset, image.size);
    }
    const auto* fixed = reinterpret_cast<const uint8_t*>(&fixedArea);
    fixedArea.header_fa_crc = referenceCrc(0, fixed + FixedAreaCrcOffset, FixedAreaCrcSize);

    const uint64_t marksWanted = uint64_t{VaMarkSize} * fixedArea.va_nums;
    const size_t marksLength = static_cast<size_t>(std::min<uint64_t>(marksWanted, size - FixedAreaSize));
    const uint8_t* marks = bytes.data() + FixedAreaSize;
    fixedArea.header_vamark_crc = referenceCrc(0, marks, marksLength);

    // Starts again over the same fixed range, now after header_vamark_crc has been stored, and
    // then extends over the marks and each marked range in mark order.
    uint32_t headerCrc = referenceCrc(0, fixed + FixedAreaCrcOffset, FixedAreaCrcSize);
    headerCrc = referenceCrc(headerCrc, marks, marksLength);
    // Only whole marks are read; a trailing partial mark is left out of the header CRC.
    for (size_t at = 0; at + VaMarkSize <= marksLength; at += VaMarkSize) {
        va_mark mark;
        std::memcpy(&mark, marks + at, sizeof mark);
        // A mark whose range runs past the bytes is skipped. The 64-bit sum keeps start + size
        // from wrapping to a small value.
        if (mark.size && uint64_t{mark.start} + mark.size <= size)
            headerCrc = referenceCrc(headerCrc, bytes.data() + mark.start, mark.size);
    }
    fixedArea.header_crc = headerCrc;
    std::memcpy(bytes.data(), &fixedArea, sizeof fixedArea);

    // The file CRC is computed last, after the fixed area is copied back, and covers bytes up to
    // the smaller of the declared and actual sizes. If that end is not past FileCrcOffset, nothing
    // is written.
    const uint64_t fileEnd = std::min<uint64_t>(fixedArea.fmw_size, size);
    if (fileEnd > FileCrcOffset) {
        const uint32_t fileCrc = referenceCrc(0, bytes.data() + FileCrcOffset, fileEnd - FileCrcOffset);
        WriteField(bytes, offsetof(stHdrFa, file_crc), fileCrc);
    }
}

Opened OpenFile(const std::string& path)
{
    Opened opened;
    opened.package.reset(FmwOpenFile(path.c_str(), &opened.error));
    return opened;
}

Opened OpenStream(const Bytes& bytes, size_t piece)
{
    FmwStreamCheck check;
    // piece must be nonzero, or the loop never ends. For 10 bytes and a piece of 4, it feeds 4, 4
    // and 2 bytes.
    for (size_t at = 0; at < bytes.size(); at += piece)
        check.feed(bytes.data() + at, std::min(piece, bytes.size() - at));
    Opened opened;
    opened.package.reset(check.finish(&opened.error));
    return opened;
}

Opened OpenCache(const Bytes& bytes, bool checkPayload, FmwCrcFunc crc)
{
    Opened opened;
    // The block is never empty, because the allocation asks for at least one byte, but the size
    // passed on stays 0 for empty bytes.
    std::unique_ptr<uint8_t[]> block(new uint8_t[std::max<size_t>(bytes.size(), 1)]);
    std::copy(bytes.begin(), bytes.end(), block.get());
    opened.package.reset(FmwOpenCache(block.get(), bytes.size(), checkPayload, 1, crc, &opened.error));
    return opened;
}

TempFolder::TempFolder()
{
    static std::atomic<int> counter{0};
    // The process id together with a per-process counter keeps folders from colliding, both
    // between tests in one run and between runs in parallel.
    m_path = std::filesystem::temp_directory_path()
        / ("vx-fmw-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(m_path);
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    // This is the error_code overload, so a failure to remove leaves the folder behind and does
    // not throw from the destructor.
    std::filesystem::remove_all(m_path, ec);
}

std::string TempFolder::write(const std::string& name, const Bytes& bytes) const
{
    const std::string file = (m_path / name).string();
    // trunc replaces a file left from an earlier write of the same name.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
}

} // namespace vx::firmware::test
