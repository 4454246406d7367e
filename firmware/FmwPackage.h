#pragma once
// The firmware package library: opens a package from a file or a memory block, checks its
// four CRCs and every image CRC, and hands out the tagged texts and the image descriptions.
// Plain C interface; every operation writes its diagnostics to standard output.
//
// A package cannot be trusted: every size, count and offset it holds is checked against the
// file (or block) before it is used, and a malformed package is refused with an error code
// (docs/firmware-package.md lists the codes and their log texts).

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Open results (the out error value).
enum FmwOpenError {
    FMW_OK = 0,
    FMW_ERR_NO_HANDLE_MEMORY = 1,
    FMW_ERR_FILE_TOO_SHORT = 2,
    FMW_ERR_FILE_OPEN = 3,
    FMW_ERR_CACHE_TOO_SHORT = 5,
    FMW_ERR_NO_SOURCE = 6,
    FMW_ERR_TWO_SOURCES = 7,
    FMW_ERR_READ_FIXED_AREA = 8,
    FMW_ERR_MAGIC = 9,
    FMW_ERR_FIXED_AREA_CRC = 10,
    FMW_ERR_VA_MARK_MEMORY = 11,
    FMW_ERR_VA_MARK = 12,        // no memory for the text table, or the mark is not readable
    FMW_ERR_VA_MARK_CRC = 13,
    FMW_ERR_HEADER_CRC = 14,
    FMW_ERR_FILE_CRC = 15,
    FMW_ERR_IMAGE = 16,          // an image CRC differs, or an image lies outside the package
    FMW_ERR_NOT_REQUIRED = 17,
    FMW_ERR_NO_PATH = 18,
    FMW_ERR_EMPTY_PATH = 19,
    // Malformed packages.
    FMW_ERR_IMAGE_COUNT = 20,    // image count above 8
    FMW_ERR_HEADER_SIZE = 21,    // header_size below 248 + 12 x va_nums, or above fmw_size
    FMW_ERR_VA_TEXT = 22,        // a text outside the package, overlapping the fixed area and
                                 // the mark, or not readable
    FMW_ERR_HEADER_BODY = 23,    // header body longer than header_size - 24
    FMW_ERR_PACKAGE_SIZE = 24    // fmw_size differs from the file size (or exceeds the block)
};

// A caller's CRC-32 over one contiguous range; replaces the built-in one for the fixed-area
// CRC and, in a memory block, for the payload and image CRCs.
typedef uint32_t (*FmwCrcFunc)(const void* data, uint32_t size);

typedef struct FmwPackage FmwPackage;

// Validates everything including the payload; none on failure, with the code in *error.
FmwPackage* FmwOpenFile(const char* path, int* error);
// The same validation on a memory block of `size` bytes. A size of 0 means "not given": the
// block is then trusted to hold fmw_size bytes. `required` must be non-zero.
FmwPackage* FmwOpenCache(const void* data, size_t size, int checkPayload, int required,
                         FmwCrcFunc crc, int* error);
void FmwClose(FmwPackage* package);

// The text of the first variable-area entry with this tag; none when no entry has the tag or
// its text is empty. Texts always end with a zero, even when the package's bytes do not.
const char* FmwGetTag(const FmwPackage* package, uint32_t tag);
// Image by bit flag: below 256 the lowest set bit is the image number (text number + 2);
// from 256 the lowest set bit of type >> 8 (text number + 1). Outputs may be null.
const char* FmwGetByType(const FmwPackage* package, int type, uint64_t* identifier,
                         uint32_t* offset, uint32_t* size, uint32_t* crc);
// Image by index 0 .. count - 1 (count = the package's image count); text numbered by the
// package type.
const char* FmwGetByIndex(const FmwPackage* package, int index, int* count,
                          uint64_t* identifier, uint32_t* offset, uint32_t* size, uint32_t* crc);
// file_crc, with header_crc in *headerCrc.
uint32_t FmwGetCrcs(const FmwPackage* package, uint32_t* headerCrc);
// fmw_size, with header_size in *headerSize.
uint32_t FmwGetSizes(const FmwPackage* package, uint32_t* headerSize);
// The 12-byte descriptor, with the type in *type.
const uint8_t* FmwGetType(const FmwPackage* package, int32_t* type);
// 0 when the fixed areas, the marks and (unless fixedOnly) the texts are equal, else -1.
int FmwCompareHeaders(const FmwPackage* a, const FmwPackage* b, int fixedOnly);
const char* FmwVersion(void);

// The older "FIRMWARE88" header: FMW_LEGACY_HEADER_SIZE bytes at the start of the file.
#define FMW_LEGACY_HEADER_SIZE 1556
// How much of a file a caller reads (zero-filled when the file is shorter) before the check.
#define FMW_LEGACY_READ_SIZE 8192

// `head` holds at least FMW_LEGACY_HEADER_SIZE bytes. Returns 0 when the header CRC, the
// marker and the total size agree, else -1. Part sizes go out for the flagged parts (0 for
// the others); `headerCopy` (may be null) receives the FMW_LEGACY_HEADER_SIZE bytes.
int CheckLegacyHeader(const uint8_t* head, uint32_t* part1Size, uint32_t* part2Size,
                      uint32_t* part3Size, uint8_t* headerCopy);

#ifdef __cplusplus
}
#endif
