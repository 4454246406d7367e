// fwpack: builds and checks firmware packages.
#include "firmware/FmwPackage.h"
#include "platform/NetGuard.h"
#include "tools/fwpack/BuildCommand.h"
#include "tools/fwpack/CheckCommand.h"

#include <cstdio>
#include <cstring>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: fwpack build DESCRIPTION OUTPUT   make a package from a description\n"
                 "       fwpack check FILE                 check a package (exit 0 when valid)\n"
                 "       fwpack version                    the package library's version\n");
    // Status 2 keeps usage errors apart from a failed check, which returns 1.
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // When NetGuardSettingAccepted refuses, the tool exits with the usage status and runs no
    // command.
    if (!vx::platform::NetGuardSettingAccepted("fwpack"))
        return 2;
    // argc includes the program name, so build needs exactly two operands; any other count falls
    // through to usage.
    if (argc == 4 && std::strcmp(argv[1], "build") == 0)
        return vx::fwpack::RunBuild(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "check") == 0)
        return vx::fwpack::RunCheck(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "version") == 0) {
        std::printf("%s\n", FmwVersion());
        return 0;
    }
    return usage();
}
