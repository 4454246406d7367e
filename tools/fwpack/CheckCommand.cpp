#include "tools/fwpack/CheckCommand.h"

#include "firmware/FmwLayout.h"
#include "firmware/FmwLegacyHeader.h"
#include "firmware/FmwLog.h"
#include "firmware/FmwPackage.h"
#include "tools/fwpack/TerminalText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace vx::fwpack {
namespace {

// Only a regular file is checked: a FIFO would block the reads, a device never ends. Opened
// without blocking, so that this test itself cannot wait on a FIFO. A file that cannot be
// opened at all is left to the library, which reports it with its own code.
bool isSomethingElseThanAFile(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool other = ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode);
    ::close(fd);
    return other;
}

} // namespace

int RunCheck(const char* path)
{
    if (isSomethingElseThanAFile(path)) {
        std::fprintf(stderr, "fwpack: %s: not a regular file\n", EscapeForTerminal(path).c_str());
        return 1;
    }
    // The log repeats the package's texts and name; they are printed escaped.
    firmware::FmwSetThreadLogSink(&PrintEscapedLogLine, nullptr);
    int result = FMW_OK;
    FmwClose(FmwOpenFile(path, &result));

    bool valid = result == FMW_OK;
    firmware::LegacyHeaderBlock block;
    if (firmware::ReadLegacyHeaderBlock(path, block)
        && std::memcmp(block.data(), firmware::LegacyMagic, sizeof firmware::LegacyMagic) == 0) {
        uint8_t header[FMW_LEGACY_HEADER_SIZE];
        const int legacy = CheckLegacyHeader(block.data(), nullptr, nullptr, nullptr, header);
        std::printf("legacy: %d\n", legacy);
        std::printf("platform: %s\n", EscapeForTerminal(firmware::LegacyPlatformText(header)).c_str());
        valid = valid || legacy == 0;
    }
    std::printf("result: %d\n", result);
    return valid ? 0 : 1;
}

} // namespace vx::fwpack
