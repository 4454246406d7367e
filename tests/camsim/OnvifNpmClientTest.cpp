// The simulator's ONVIF face driven by a client no one here wrote: the npm package `onvif`,
// installed into the build tree on first use (npm only when it is missing there). Skipped with
// a message when node or npm is missing or the package cannot be installed.

#include "camsim/OnvifCredentials.h"
#include "camsim/Simulator.h"
#include "platform/NetGuard.h"
#include "support/RunCommand.h"
#include "tests/camsim/OnvifWire.h"
#include "tests/netsdk/SdkEvents.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <sstream>

namespace vx::camsim {
namespace {

using namespace vx::camsim::test;

const std::string ModuleDir = std::string(VEXMUND_BINARY_DIR) + "/npm-onvif";

bool exists(const std::string& path)
{
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0;
}

// Installs the package where it is missing; the reason when it cannot.
std::string installClient()
{
    if (exists(ModuleDir + "/node_modules/onvif/package.json"))
        return {};
    if (RunCommand("command -v node && command -v npm").status != 0)
        return "node or npm is not installed";
    const CommandRun run = RunCommand("mkdir -p '" + ModuleDir + "' && cd '" + ModuleDir +
                                      "' && timeout 600 npm install --no-audit --no-fund --no-save onvif 2>&1");
    if (run.status != 0 || !exists(ModuleDir + "/node_modules/onvif/package.json"))
        return "npm install onvif failed: " + run.out.substr(0, 400);
    return {};
}

// `{"step":"x","value":...}` lines by step: the value's text, or "error: ..." for a failed step.
std::map<std::string, std::string> steps(const std::string& output)
{
    std::map<std::string, std::string> result;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        const size_t step = line.find("{\"step\":\"");
        if (step != 0)
            continue;
        const size_t end = line.find('"', 9);
        const std::string name = line.substr(9, end - 9);
        const size_t error = line.find("\"error\":", end);
        result[name] = error != std::string::npos ? "error: " + line.substr(error + 8) : line.substr(end + 1);
    }
    return result;
}

TEST(OnvifByAnotherClient, NpmOnvifReadsSetsTheClockAndReboots)
{
    const std::string missing = installClient();
    if (!missing.empty())
        GTEST_SKIP() << "the npm onvif client is not available: " << missing;
    vx::platform::SetNetGuardLoopbackOnly(true);
    FleetSpec fleet;
    std::string error;
    ASSERT_TRUE(ParseFleet("[camera]\nserial = N1\nmac = 02:00:00:00:0A:01\nip = 192.168.10.21\nprotocols = onvif\n"
                           "firmware = V2.4.6\nreboot-ms = 300\npassword = Lab-7391\n",
                           fleet, error))
        << error;
    Simulator simulator(std::move(fleet));
    ASSERT_TRUE(simulator.start(error)) << error;
    const std::string url = StateValue(simulator.control("state N1"), "onvif-address");
    const std::string setUtc = UtcNow(-120); // inside the token window whichever clock the client follows
    const CommandRun run = RunCommand("timeout 120 node '" + std::string(VEXMUND_SOURCE_DIR) +
                                      "/tests/camsim/onvif-client-check.js' '" + ModuleDir + "' '" + url +
                                      "' admin 'Lab-7391' '" + setUtc + "' 2>&1");
    ASSERT_EQ(run.status, 0) << run.out;
    std::map<std::string, std::string> s = steps(run.out);
    for (const char* step : {"time", "capabilities", "information", "interfaces", "set-time", "time-after", "reboot"}) {
        ASSERT_TRUE(s.count(step)) << step << "\n" << run.out;
        EXPECT_EQ(s[step].rfind("error", 0), std::string::npos) << step << ": " << s[step];
    }
    EXPECT_NE(s["information"].find("\"serialNumber\":\"N1\""), std::string::npos) << s["information"];
    EXPECT_NE(s["information"].find("\"firmwareVersion\":\"V2.4.6\""), std::string::npos);
    EXPECT_NE(s["interfaces"].find("\"address\":\"192.168.10.21\""), std::string::npos) << s["interfaces"];
    EXPECT_NE(s["interfaces"].find("\"hwAddress\":\"02:00:00:00:0A:01\""), std::string::npos);
    EXPECT_NE(s["capabilities"].find(url), std::string::npos);
    // The clock the client set is the camera's clock now (give or take the seconds the run took).
    int64_t set = 0, after = 0, now = 0;
    ASSERT_TRUE(ParseDateTime(setUtc, set));
    ASSERT_TRUE(ParseDateTime(s["time-after"].substr(10, 24), after)) << s["time-after"];
    EXPECT_LE(after - set, 5) << s["time-after"];
    EXPECT_GE(after, set);

    const std::string state = simulator.control("state N1");
    EXPECT_EQ(StateValue(state, "reboots"), "1") << state;
    EXPECT_EQ(StateValue(state, "onvif-calls-refused"), "0");
    ASSERT_TRUE(ParseDateTime(StateValue(state, "onvif-clock"), now));
    EXPECT_LE(now - set, 10) << state;
    EXPECT_GE(now, set);
    EXPECT_TRUE(netsdk::test::Eventually([&] { return StateValue(simulator.control("state N1"), "online") == "1"; }));
}

} // namespace
} // namespace vx::camsim
