// Every program refuses to start with an unknown VEXMUND_NET_GUARD value, naming the values
// it accepts, instead of running without the guard.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct ProgramRun {
    int status = -1;
    std::string out;
};

ProgramRun runWithGuard(const std::string& guard, const std::string& program, const std::string& arguments)
{
    // Bounded: a program that started anyway (the window, the daemon) is killed, and fails.
    const std::string command = "VEXMUND_NET_GUARD='" + guard + "' timeout -s KILL 20 " +
                                std::string(VEXMUND_BINARY_DIR) + "/bin/" + program + " " + arguments +
                                " </dev/null 2>&1";
    ProgramRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[1024];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, got);
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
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
    };
    for (const char* guard : {"off", "Loopback", "none"}) {
        for (const auto& p : programs) {
            const ProgramRun run = runWithGuard(guard, p.program, p.arguments);
            EXPECT_EQ(run.status, 2) << p.program << " with " << guard << ":\n" << run.out;
            EXPECT_THAT(run.out, testing::HasSubstr("VEXMUND_NET_GUARD")) << p.program;
            EXPECT_THAT(run.out, testing::HasSubstr("\"loopback\"")) << p.program;
        }
    }
    // The accepted value lets a program run.
    EXPECT_EQ(runWithGuard("loopback", "fwpack", "version").status, 0);
}
