/*
 * Validates a package header read from an FmwSource and fills an FmwPackage with it.
 * DeserializePackage reads the fixed area, then runs its checks in a fixed order: magic,
 * fixed-area CRC, counts and sizes, mark read and CRC, header size, text placement, text reads,
 * header CRC and the source's payload check. Each step runs only when all earlier ones passed, and
 * the first nonzero code is returned. Every count or offset is checked against the source or the
 * declared size before it drives an allocation or a read, so the steps cannot be reordered freely.
 */
#include "firmware/FmwDeserializer.h"

#include "firmware/FmwCrc32.h"
#include "firmware/FmwLog.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vx::firmware {

namespace {

const uint8_t* bytesOf(const stHdrFa& fixedArea)
{
    return reinterpret_cast<const uint8_t*>(&fixedArea);
}

// The end of the mark; 64-bit, so no va_nums can wrap it.
uint64_t markEnd(const stHdrFa& fixedArea)
{
    return FixedAreaSize + uint64_t{VaMarkSize} * fixedArea.va_nums;
}

int checkMagic(const stHdrFa& fixedArea)
{
    // Types above LastFirmwareType are checked against the algorithm magic, all others against the
    // firmware magic.
    const char* expected = fixedArea.type > LastFirmwareType ? AlgorithmMagic : FirmwareMagic;
    if (std::memcmp(fixedArea.magic, expected, sizeof fixedArea.magic) == 0)
        return FMW_OK;
    FmwLog("Warning, magic number is not right\n");
    return FMW_ERR_MAGIC;
}

int checkFixedAreaCrc(const stHdrFa& fixedArea, FmwCrcFunc crcFunc)
{
    FmwLog("compute header_fa crc for bytes[%lu]\n", static_cast<unsigned long>(FixedAreaCrcSize));
    const uint8_t* covered = bytesOf(fixedArea) + FixedAreaCrcOffset;
    // Of the header checks only this one uses the caller's CRC function; the mark and header CRCs
    // always use Crc32.
    const uint32_t crc = crcFunc ? crcFunc(covered, FixedAreaCrcSize) : Crc32(0, covered, FixedAreaCrcSize);
    if (crc == fixedArea.header_fa_crc)
        return FMW_OK;
    FmwLog("Sorry, crc[%u] is not equal to header_fa_crc[%u], so quit...\n", crc, fixedArea.header_fa_crc);
    return FMW_ERR_FIXED_AREA_CRC;
}

// The fixed area's own counts and sizes, before anything is read or allocated by them.
int checkFixedAreaFields(const stHdrFa& fixedArea, const FmwSource& source, bool checkPayload)
{
    if (fixedArea.img_nums > MaxImages) {
        FmwLog("Sorry, img nums[%u] is more than [%u], so quit...\n", fixedArea.img_nums, MaxImages);
        return FMW_ERR_IMAGE_COUNT;
    }
    // The source decides how the declared package size must relate to what it holds; a file source
    // requires them to be equal.
    if (const int error = source.checkDeclaredSize(fixedArea.fmw_size, checkPayload))
        return error;
    // All MaxImages entries are checked, not only img_nums of them. An entry of size 0 is ignored
    // whatever its offset. The sum is taken in 64 bits so an offset near 4 GiB plus a small size
    // cannot wrap below fmw_size.
    for (uint32_t i = 0; i < MaxImages; ++i) {
        const FmwImageEntry& image = fixedArea.img[i];
        if (image.size != 0 && uint64_t{image.offset} + image.size > fixedArea.fmw_size) {
            FmwLog("Sorry, img[%u] offset[%u] size[%u] is out of fmw size[%u], so quit...\n", i,
                   image.offset, image.size, fixedArea.fmw_size);
            return FMW_ERR_IMAGE;
        }
    }
    return FMW_OK;
}

int readMarks(FmwSource& source, FmwPackage& package)
{
    const stHdrFa& fixedArea = package.fixedArea;
    FmwLog("_deserialized_packet va_nums[%u]...\n", fixedArea.va_nums);
    // Bounded by the source before anything is allocated for it.
    if (markEnd(fixedArea) > source.size()) {
        FmwLog("Sorry, read va mark area in header failed, so quit...\n");
        return FMW_ERR_VA_MARK;
    }
    // Each mark gets one text slot; allocation failures become error codes instead of exceptions.
    try {
        package.marks.resize(fixedArea.va_nums);
    } catch (const std::bad_alloc&) {
        FmwLog("Sorry, malloc pastVaMark faliled, so quit...\n");
        return FMW_ERR_VA_MARK_MEMORY;
    }
    try {
        package.texts.resize(fixedArea.va_nums);
    } catch (const std::bad_alloc&) {
        FmwLog("Sorry, malloc pastVaText faliled, so quit...\n");
        return FMW_ERR_VA_MARK;
    }
    // The mark records are read from offset FixedAreaSize straight into the vector's storage,
    // VaMarkSize bytes each.
    if (!source.read(FixedAreaSize, package.marks.data(), package.marks.size() * VaMarkSize)) {
        FmwLog("Sorry, read va mark area in header failed, so quit...\n");
        return FMW_ERR_VA_MARK;
    }
    return FMW_OK;
}

int checkMarkCrc(const FmwPackage& package)
{
    const size_t length = package.marks.size() * VaMarkSize;
    FmwLog("compute compute_header_vamark_crc for bytes[%u]\n", static_cast<uint32_t>(length));
    const uint32_t crc = Crc32(0, package.marks.data(), length);
    if (crc == package.fixedArea.header_vamark_crc)
        return FMW_OK;
    FmwLog("Sorry, crc[%u] is not equal to header_vamark_crc[%u], so quit...\n", crc,
           package.fixedArea.header_vamark_crc);
    return FMW_ERR_VA_MARK_CRC;
}

int checkHeaderSize(const stHdrFa& fixedArea)
{
    // header_size must reach at least the end of the mark and not exceed the declared size. Later
    // steps subtract FixedAreaCrcOffset from header_size and rely on this lower bound.
    if (fixedArea.header_size >= markEnd(fixedArea) && fixedArea.header_size <= fixedArea.fmw_size)
        return FMW_OK;
    FmwLog("Sorry, header_size[%u] is out of range[%lu, %u], so quit...\n", fixedArea.header_size,
           static_cast<unsigned long>(markEnd(fixedArea)), fixedArea.fmw_size);
    return FMW_ERR_HEADER_SIZE;
}

// Every text lies inside the package and what the source holds, after the mark; the header
// body they make fits header_size. Checked before any text is allocated, so the texts never
// take more memory than the header's size.
int checkTextPlacement(const FmwSource& source, const FmwPackage& package)
{
    const stHdrFa& fixedArea = package.fixedArea;
    // Texts must fit both what the source holds and the declared package size.
    const uint64_t limit = std::min<uint64_t>(source.size(), fixedArea.fmw_size);
    // The body starts with the CRC-covered part of the fixed area plus the whole mark, as
    // checkHeaderCrc computes it.
    uint64_t bodyLength = FixedAreaCrcSize + uint64_t{VaMarkSize} * fixedArea.va_nums;
    for (size_t i = 0; i < package.marks.size(); ++i) {
        const va_mark& mark = package.marks[i];
        // Empty texts take no space; readTexts and checkHeaderCrc skip them too.
        if (mark.size == 0)
            continue;
        // A text may not overlap the fixed area or the mark. With markEnd 200, start 150 fails,
        // and start 300 with size 50 passes when limit is at least 350.
        if (mark.start < markEnd(fixedArea) || uint64_t{mark.start} + mark.size > limit) {
            FmwLog("Sorry, va text[%d] start[%u] size[%u] is out of [%lu, %lu], so quit...\n",
                   static_cast<int>(i), mark.start, mark.size,
                   static_cast<unsigned long>(markEnd(fixedArea)), static_cast<unsigned long>(limit));
            return FMW_ERR_VA_TEXT;
        }
        bodyLength += mark.size;
    }
    // room is the header less the bytes before the CRC-covered range; e.g. header_size 1000 with
    // offset 8 leaves 992 bytes for the body.
    const uint32_t room = fixedArea.header_size - FixedAreaCrcOffset;
    if (bodyLength <= room)
        return FMW_OK;
    FmwLog("Sorry, header body bytes[%lu] is more than header size[%u] - %u, so quit...\n",
           static_cast<unsigned long>(bodyLength), fixedArea.header_size, FixedAreaCrcOffset);
    return FMW_ERR_HEADER_BODY;
}

int readTexts(FmwSource& source, FmwPackage& package)
{
    for (size_t i = 0; i < package.marks.size(); ++i) {
        const va_mark& mark = package.marks[i];
        if (mark.size == 0)
            continue;
        // One extra byte holds a terminator so the text can be logged as a C string; nothrow turns
        // allocation failure into an error code.
        std::unique_ptr<char[]> text(new (std::nothrow) char[size_t{mark.size} + 1]);
        if (!text) {
            FmwLog("Sorry, malloc pastVaText faliled, so quit...\n");
            return FMW_ERR_VA_MARK;
        }
        if (!source.read(mark.start, text.get(), mark.size)) {
            FmwLog("Sorry, read variable area[%d] in header failed\n", static_cast<int>(i));
            return FMW_ERR_VA_TEXT;
        }
        text[mark.size] = '\0';
        FmwLog("content[%d]  :%s, size[%u], start[%u], read[%lu]\n", static_cast<int>(i), text.get(),
               mark.size, mark.start, static_cast<unsigned long>(mark.size));
        package.texts[i] = std::move(text);
    }
    return FMW_OK;
}

// The header body is the covered part of the fixed area, the mark and the texts in entry
// order; its CRC is computed piece by piece instead of in a copy.
int checkHeaderCrc(const FmwPackage& package)
{
    const stHdrFa& fixedArea = package.fixedArea;
    const uint32_t room = fixedArea.header_size - FixedAreaCrcOffset;
    FmwLog("compute header crc for bytes[%u],  all header size[%u]\n", room, fixedArea.header_size);
    // Chaining Crc32 over the pieces gives the CRC of their concatenation in one pass, so the body
    // is never copied.
    uint32_t crc = Crc32(0, bytesOf(fixedArea) + FixedAreaCrcOffset, FixedAreaCrcSize);
    crc = Crc32(crc, package.marks.data(), package.marks.size() * VaMarkSize);
    uint32_t length = FixedAreaCrcSize + static_cast<uint32_t>(package.marks.size()) * VaMarkSize;
    for (size_t i = 0; i < package.marks.size(); ++i) {
        // Only texts stored by readTexts count; a size-0 entry has a null pointer and adds
        // nothing.
        if (package.texts[i]) {
            crc = Crc32(crc, package.texts[i].get(), package.marks[i].size);
            length += package.marks[i].size;
        }
    }
    // length is only logged; the result rests on the CRC comparison alone.
    FmwLog("compute header crc for bytes[%u], size[%u]\n", length, room);
    if (crc == fixedArea.header_crc)
        return FMW_OK;
    FmwLog("Sorry, crc[%u] is not equal to header_crc[%u], so quit...\n", crc, fixedArea.header_crc);
    return FMW_ERR_HEADER_CRC;
}

} // namespace

int DeserializePackage(FmwSource& source, const FmwOpenOptions& options, FmwPackage& package)
{
    package.crc = options.crc;
    stHdrFa& fixedArea = package.fixedArea;
    if (!source.read(0, &fixedArea, sizeof fixedArea)) {
        FmwLog("Sorry, read fixed area in header failed, so quit...\n");
        return FMW_ERR_READ_FIXED_AREA;
    }
    int error = checkMagic(fixedArea);
    if (!error)
        error = checkFixedAreaCrc(fixedArea, options.crc);
    if (!error)
        error = checkFixedAreaFields(fixedArea, source, options.checkPayload);
    if (!error)
        error = readMarks(source, package);
    if (!error)
        error = checkMarkCrc(package);
    if (!error)
        error = checkHeaderSize(fixedArea);
    if (!error)
        error = checkTextPlacement(source, package);
    if (!error)
        error = readTexts(source, package);
    if (!error)
        error = checkHeaderCrc(package);
    if (error)
        return error;

    // The payload check runs only after the whole header has passed, and it gets the same CRC
    // function.
    if (options.checkPayload) {
        if ((error = source.checkPayload(fixedArea, options.crc)))
            return error;
    } else {
        FmwLog("no need check payload crc...\n");
    }
    // A source without a path gets the cache message.
    if (source.path())
        FmwLog("OK, fmw file[%s] is a right fmw, return a handle now...\n", source.path());
    else
        FmwLog("OK, fmw cache is a right fmw, return a handle now...\n");
    return FMW_OK;
}

} // namespace vx::firmware
