#include "tools/fwpack/CheckCommand.h"

#include "firmware/FmwLayout.h"
#include "firmware/FmwLegacyHeader.h"
#include "firmware/FmwPackage.h"

#include <cstdio>
#include <cstring>

namespace vx::fwpack {

int RunCheck(const char* path)
{
    int result = FMW_OK;
    FmwClose(FmwOpenFile(path, &result));

    bool valid = result == FMW_OK;
    firmware::LegacyHeaderBlock block;
    if (firmware::ReadLegacyHeaderBlock(path, block)
        && std::memcmp(block.data(), firmware::LegacyMagic, sizeof firmware::LegacyMagic) == 0) {
        uint8_t header[FMW_LEGACY_HEADER_SIZE];
        const int legacy = CheckLegacyHeader(block.data(), nullptr, nullptr, nullptr, header);
        std::printf("legacy: %d\n", legacy);
        std::printf("platform: %s\n", firmware::LegacyPlatformText(header).c_str());
        valid = valid || legacy == 0;
    }
    std::printf("result: %d\n", result);
    return valid ? 0 : 1;
}

} // namespace vx::fwpack
