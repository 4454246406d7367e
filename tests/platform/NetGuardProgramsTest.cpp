// Every program refuses to start with an unknown VEXMUND_NET_GUARD value, naming the values
// it accepts, instead of running without the guard.
#include "support/RunCommand.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

CommandRun runWithGuard(const std::string& guard, const std::string& program, const std::string& arguments)
{
    // Bounded: a program that started anyway (the window, the daemon) is killed, and fails.
    return RunCommand("VEXMUND_NET_GUARD='" + guard + "' timeout -s KILL 20 " + std::string(VEXMUND_BINARY_DIR) +
                      "/bin/" + program + " " + arguments + " </dev/null 2>&1");
}

} // namespace

TEST(NetGuardPrograms, UnknownGuardValueStopsEveryProgramBeforeItStarts)
{
    const struct {
        const char* program;
        const char* arguments;
    } programs[] = {
        {"vexmund", ""},
        {"camsim", "--duration 5"},
        {"fwpack", "version"},
        {"qrgen", "text /dev/null"},
        {"cfgdoc", "/dev/null --list"},
    };
    for (const char* guard : {"off", "Loopback", "none"}) {
        for (const auto& p : programs) {
            const CommandRun run = runWithGuard(guard, p.program, p.arguments);
            EXPECT_EQ(run.status, 2) << p.program << " with " << guard << ":\n" << run.out;
            EXPECT_THAT(run.out, testing::HasSubstr("VEXMUND_NET_GUARD")) << p.program;
            EXPECT_THAT(run.out, testing::HasSubstr("\"loopback\"")) << p.program;
        }
    }
    // The accepted value lets a program run.
    EXPECT_EQ(runWithGuard("loopback", "fwpack", "version").status, 0);
}
