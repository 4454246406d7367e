/*
 * Implements the C interface of the package library. Both open calls build a source over the file
 * or the block and pass it through openFrom to DeserializePackage, which yields a package only on
 * FMW_OK. The getters then read the fixed area, marks and texts that the package holds. Each
 * getter returns null or 0 for a null package, and FmwClose deletes the package.
 */
#include "firmware/FmwPackage.h"

#include "firmware/FmwDeserializer.h"
#include "firmware/FmwFileSource.h"
#include "firmware/FmwLog.h"
#include "firmware/FmwMemorySource.h"
#include "firmware/FmwPackageHandle.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

using namespace vx::firmware;

namespace {

// The out value may be null; the code is returned either way.
int setError(int* error, int code)
{
    if (error)
        *error = code;
    return code;
}

FmwPackage* openFrom(FmwSource& source, const FmwOpenOptions& options, int* error)
{
    // A failed allocation becomes FMW_ERR_NO_HANDLE_MEMORY instead of an exception leaving the C
    // interface.
    std::unique_ptr<FmwPackage> package(new (std::nothrow) FmwPackage);
    if (!package) {
        setError(error, FMW_ERR_NO_HANDLE_MEMORY);
        return nullptr;
    }
    const int code = DeserializePackage(source, options, *package);
    setError(error, code);
    // On failure the unique_ptr frees the partly filled package; only FMW_OK releases it to the
    // caller.
    return code == FMW_OK ? package.release() : nullptr;
}

const char* textAt(const FmwPackage* package, uint32_t index)
{
    // An index past the text table yields null instead of reading out of range.
    return index < package->texts.size() ? package->texts[index].get() : nullptr;
}

const char* describeImage(const FmwPackage* package, uint32_t image, uint32_t textIndex,
                          uint64_t* identifier, uint32_t* offset, uint32_t* size, uint32_t* crc)
{
    // The callers keep image below MaxImages: FmwGetByType refuses larger values, and
    // FmwGetByIndex keeps image under img_nums.
    const FmwImageEntry& entry = package->fixedArea.img[image];
    // The two stored 32-bit words are copied byte for byte into the 64-bit value.
    if (identifier)
        std::memcpy(identifier, entry.identifier, sizeof *identifier);
    if (offset)
        *offset = entry.offset;
    if (size)
        *size = entry.size;
    if (crc)
        *crc = entry.crc;
    return textAt(package, textIndex);
}

} // namespace

extern "C" {

FmwPackage* FmwOpenFile(const char* path, int* error)
{
    if (!path) {
        setError(error, FMW_ERR_NO_PATH);
        return nullptr;
    }
    if (!*path) {
        FmwLog("Sorry, it's a empty firmware file name\n");
        setError(error, FMW_ERR_EMPTY_PATH);
        return nullptr;
    }
    FmwFileSource source;
    if (!source.open(path)) {
        setError(error, FMW_ERR_FILE_OPEN);
        return nullptr;
    }
    int code = FMW_OK;
    FmwPackage* package = nullptr;
    // A file shorter than the fixed area is refused before deserialising, but its code is still
    // logged and stored below.
    if (source.size() < FixedAreaSize) {
        FmwLog("Sorry, fmw[%s] size[%lu] is less than header fixed area size[%lu], so quit...\n", path,
               static_cast<unsigned long>(source.size()), static_cast<unsigned long>(FixedAreaSize));
        code = FMW_ERR_FILE_TOO_SHORT;
    } else {
        package = openFrom(source, FmwOpenOptions{true, nullptr}, &code);
    }
    FmwLog("_deserialized_packet error[%d]...\n", code);
    setError(error, code);
    return package;
}

FmwPackage* FmwOpenCache(const void* data, size_t size, int checkPayload, int required,
                         FmwCrcFunc crc, int* error)
{
    if (!data) {
        setError(error, FMW_ERR_NO_SOURCE);
        return nullptr;
    }
    if (!required) {
        setError(error, FMW_ERR_NOT_REQUIRED);
        return nullptr;
    }
    // A size of 0 means the size was not given, so it skips this check.
    if (size != 0 && size < FixedAreaSize) {
        FmwLog("Sorry, fmw cache size[%lu] is less than header fixed area size[%lu], so quit...\n",
               static_cast<unsigned long>(size), static_cast<unsigned long>(FixedAreaSize));
        setError(error, FMW_ERR_CACHE_TOO_SHORT);
        return nullptr;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint64_t available = size;
    if (available == 0) {
        // No size given: the caller vouches for a whole package, as long as it declares.
        uint32_t declared = 0;
        std::memcpy(&declared, bytes + offsetof(stHdrFa, fmw_size), sizeof declared);
        // At least the fixed area, so the header can still be read when the declared size is
        // smaller: a declared 100 gives 248.
        available = std::max(declared, FixedAreaSize);
    }
    FmwMemorySource source(bytes, available);
    return openFrom(source, FmwOpenOptions{checkPayload != 0, crc}, error);
}

void FmwClose(FmwPackage* package)
{
    delete package;
}

const char* FmwGetTag(const FmwPackage* package, uint32_t tag)
{
    if (!package)
        return nullptr;
    const auto& marks = package->marks;
    // Only the first mark with the tag is found, so a later mark with a duplicate tag is never
    // returned.
    const auto it = std::find_if(marks.begin(), marks.end(), [tag](const va_mark& m) { return m.tag == tag; });
    if (it == marks.end()) {
        FmwLog("Sorry, can not found tag[%d], va nums is %d...\n", static_cast<int>(tag),
               static_cast<int>(package->fixedArea.va_nums));
        return nullptr;
    }
    // Mark i names text i.
    return textAt(package, static_cast<uint32_t>(it - marks.begin()));
}

const char* FmwGetByType(const FmwPackage* package, int type, uint64_t* identifier,
                         uint32_t* offset, uint32_t* size, uint32_t* crc)
{
    if (!package)
        return nullptr;
    uint32_t image = MaxImages;
    uint32_t textIndex = 0;
    // Examples: type 0x10 has bit 4 lowest, giving image 4 and text 6; type 0x300 shifts to 3,
    // giving image 0 and text 1; type 0x10000 shifts to 0x100, giving image 8, which is refused;
    // zero and negative types keep image at MaxImages and are refused.
    if (type > 0 && type < ShiftedTextType) {
        image = static_cast<uint32_t>(std::countr_zero(static_cast<uint32_t>(type)));
        textIndex = image + 2;
    } else if (type >= ShiftedTextType) {
        image = static_cast<uint32_t>(std::countr_zero(static_cast<uint32_t>(type) >> 8));
        textIndex = image + 1;
    }
    // A flag beyond the eighth image names no entry of the table.
    if (image >= MaxImages) {
        FmwLog("Sorry, i_type[%d] is invalide...\n", type);
        return nullptr;
    }
    return describeImage(package, image, textIndex, identifier, offset, size, crc);
}

const char* FmwGetByIndex(const FmwPackage* package, int index, int* count, uint64_t* identifier,
                          uint32_t* offset, uint32_t* size, uint32_t* crc)
{
    if (!package)
        return nullptr;
    const int images = static_cast<int>(package->fixedArea.img_nums); // at most 8 once open
    if (count)
        *count = images;
    if (index < 0 || index >= images) {
        FmwLog("Sorry, cannot support i_index[%d], over the ranage[0, %d]...\n", index, images - 1);
        return nullptr;
    }
    const auto image = static_cast<uint32_t>(index);
    // The text number depends on the package type: type 256 uses image + 1, every other type image
    // + 2.
    return describeImage(package, image, ImageTextIndex(package->fixedArea.type, image), identifier,
                         offset, size, crc);
}

uint32_t FmwGetCrcs(const FmwPackage* package, uint32_t* headerCrc)
{
    if (!package)
        return 0;
    if (headerCrc)
        *headerCrc = package->fixedArea.header_crc;
    return package->fixedArea.file_crc;
}

uint32_t FmwGetSizes(const FmwPackage* package, uint32_t* headerSize)
{
    if (!package)
        return 0;
    if (headerSize)
        *headerSize = package->fixedArea.header_size;
    return package->fixedArea.fmw_size;
}

const uint8_t* FmwGetType(const FmwPackage* package, int32_t* type)
{
    if (!package)
        return nullptr;
    if (type)
        *type = package->fixedArea.type;
    return package->fixedArea.descriptor;
}

int FmwCompareHeaders(const FmwPackage* a, const FmwPackage* b, int fixedOnly)
{
    if (!a || !b)
        return -1;
    // Compared as raw bytes, so reserved and descriptor bytes must match as well.
    if (std::memcmp(&a->fixedArea, &b->fixedArea, sizeof a->fixedArea) != 0) {
        FmwLog("Sorry, fmw_header stHdrFa is not equal...\n");
        return -1;
    }
    // Equal fixed areas mean equal va_nums, so both mark arrays have a's length.
    if (!a->marks.empty() && std::memcmp(a->marks.data(), b->marks.data(), a->marks.size() * VaMarkSize) != 0) {
        FmwLog("Sorry, fmw_header va_mark is not equal...\n");
        return -1;
    }
    if (fixedOnly)
        return 0;
    for (size_t i = 0; i < a->marks.size(); ++i) {
        const char* textA = a->texts[i].get();
        const char* textB = b->texts[i].get();
        // Both null counts as equal and one null as unequal; otherwise the first size bytes of
        // mark i are compared, a size that is the same in both packages because their marks
        // matched.
        const bool equal = (!textA && !textB)
            || (textA && textB && std::memcmp(textA, textB, a->marks[i].size) == 0);
        if (!equal) {
            FmwLog("Sorry, fmw_header va_text[%u] is not equal...\n", static_cast<unsigned>(i));
            return -1;
        }
    }
    return 0;
}

const char* FmwVersion(void)
{
    return "V1.0.11";
}

} // extern "C"
