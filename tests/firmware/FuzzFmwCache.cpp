// Fuzz target: a package in memory, opened with and without the payload check and with a
// caller's CRC, then every accessor; and the same bytes as a file (in memory, through
// memfd), whose streamed check must agree with the in-place one; and the same bytes arriving
// over a connection (FmwStreamCheck, in pieces cut by the input), whose verdict must be the
// file's unless it needed a byte past its kept head. Inputs of odd size get their CRCs recomputed first, so
// the checks behind the CRCs are reached as often as the CRC checks themselves.
#include "firmware/FmwLayout.h"
#include "firmware/FmwLog.h"
#include "firmware/FmwPackage.h"
#include "firmware/FmwStreamCheck.h"
#include "tests/firmware/FmwTestPackages.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

using namespace vx::firmware;

namespace {

uint32_t callerCrc(const void* data, uint32_t size)
{
    return static_cast<uint32_t>(crc32(0, static_cast<const Bytef*>(data), size));
}

void touch(const char* text)
{
    // Reads the whole text: a missing terminator would show as a read beyond its buffer.
    if (text && std::strlen(text) > (1u << 31))
        __builtin_trap();
}

void exercise(const FmwPackage* package, size_t blockSize, bool payloadChecked)
{
    uint32_t headerSize = 0;
    const uint32_t fmwSize = FmwGetSizes(package, &headerSize);
    if (headerSize > fmwSize || (payloadChecked && fmwSize > blockSize))
        __builtin_trap(); // an accepted package always holds together
    FmwGetCrcs(package, nullptr);
    int32_t type = 0;
    FmwGetType(package, &type);
    for (uint32_t tag : {0u, 1u, 4u, 16u, 0xFFFFFFFFu})
        touch(FmwGetTag(package, tag));
    for (int index = -1; index <= 9; ++index) {
        int count = 0;
        uint32_t offset = 0, size = 0;
        touch(FmwGetByIndex(package, index, &count, nullptr, &offset, &size, nullptr));
        if (count > 8 || (size && uint64_t{offset} + size > fmwSize))
            __builtin_trap();
    }
    for (int bit = 0; bit < 31; ++bit)
        touch(FmwGetByType(package, 1 << bit, nullptr, nullptr, nullptr, nullptr));
    touch(FmwGetByType(package, -1, nullptr, nullptr, nullptr, nullptr));
    if (FmwCompareHeaders(package, package, 0) != 0)
        __builtin_trap();
}

// The file open on the same bytes: a file must match its size exactly, otherwise it is
// checked as strictly as a block.
// The bytes as they arrive over a connection, against the file's verdict.
void checkAsStream(const uint8_t* bytes, size_t size, int fileResult)
{
    vx::firmware::FmwStreamCheck check;
    const size_t piece = 1 + bytes[size / 2] % 251;
    for (size_t at = 0; at < size; at += piece)
        check.feed(bytes + at, std::min(piece, size - at));
    if (check.received() != size || check.head().size() > vx::firmware::FmwStreamCheck::HeadLimit)
        __builtin_trap();
    int error = -1;
    FmwPackage* package = check.finish(&error);
    if ((package != nullptr) != (error == FMW_OK))
        __builtin_trap();
    if (package)
        exercise(package, size, true);
    FmwClose(package);
    const bool headLimit = check.readPastHead() && (error == FMW_ERR_VA_MARK || error == FMW_ERR_VA_TEXT);
    if (error != fileResult && !headLimit)
        __builtin_trap();
}

int checkAsFile(const uint8_t* bytes, size_t size, int blockResult, uint32_t declaredSize)
{
    static const int fd = ::memfd_create("fmw", 0);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, bytes, size, 0) != static_cast<ssize_t>(size))
        return -1;
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    int error = -1;
    FmwPackage* package = FmwOpenFile(path.c_str(), &error);
    if ((package != nullptr) != (error == FMW_OK))
        __builtin_trap();
    if (package)
        exercise(package, size, true);
    FmwClose(package);
    if (error == FMW_OK && blockResult != FMW_OK)
        __builtin_trap();
    if (blockResult == FMW_OK && declaredSize == size && error != FMW_OK)
        __builtin_trap();
    return error;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const vx::firmware::FmwScopedLogSink quiet(vx::firmware::FmwDiscardLog, nullptr); // the library's log
    if (size == 0) // a size of 0 means "not given": the block would be trusted
        return 0;
    vx::firmware::test::Bytes bytes(data, data + size);
    if (size % 2 == 1)
        vx::firmware::test::Reseal(bytes, vx::firmware::test::ResealImages);
    std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
    std::memcpy(block.get(), bytes.data(), size);

    struct Mode {
        int checkPayload;
        FmwCrcFunc crc;
    };
    int blockResult = -1;
    for (const Mode mode : {Mode{1, nullptr}, Mode{0, nullptr}, Mode{1, &callerCrc}}) {
        int error = -1;
        FmwPackage* package = FmwOpenCache(block.get(), size, mode.checkPayload, 1, mode.crc, &error);
        if ((package != nullptr) != (error == FMW_OK))
            __builtin_trap();
        if (package)
            exercise(package, size, mode.checkPayload != 0);
        FmwClose(package);
        if (mode.checkPayload && !mode.crc)
            blockResult = error;
    }
    uint32_t declaredSize = 0;
    if (size >= FixedAreaSize)
        std::memcpy(&declaredSize, block.get() + offsetof(stHdrFa, fmw_size), sizeof declaredSize);
    const int fileResult = checkAsFile(block.get(), size, blockResult, declaredSize);
    if (fileResult >= 0)
        checkAsStream(block.get(), size, fileResult);
    return 0;
}
