/*
 * Sets up and tears down a simulated camera lab around each LabTest. startLab confines networking
 * to loopback, scales time, starts the simulator, puts its address in VEXMUND_LAB, initialises the
 * SDK and attaches the event recorder; TearDown cleans up the SDK, the variable and the simulator
 * in the reverse order. The helpers drive the SDK against that lab: loginTo reads a camera's
 * current address from a simulator snapshot, and searchOn waits for the search count to reach a
 * number. scratchFile and TearDown share m_scratch, a temporary directory made on first use and
 * removed after the test.
 */
#include "tests/netsdk/LabFixture.h"

#include "platform/Clock.h"
#include "platform/NetGuard.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vx::netsdk::test {

void LabTest::startLab(camsim::FleetSpec fleet, double timeScale)
{
    vx::platform::SetNetGuardLoopbackOnly(true);
    vx::platform::SetTimeScale(timeScale);
    sim = std::make_unique<camsim::Simulator>(std::move(fleet));
    std::string error;
    // ASSERT inside this void helper returns from startLab only, so a failed start leaves the SDK
    // uninitialised; TearDown still runs afterwards.
    ASSERT_TRUE(sim->start(error)) << error;
    setenv("VEXMUND_LAB", sim->labAddress().c_str(), 1);
    ASSERT_EQ(IP_NET_DVR_Init(), 0);
    events.attach();
}

void LabTest::TearDown()
{
    IP_NET_DVR_Cleanup();
    unsetenv("VEXMUND_LAB");
    // sim is null when the test failed before startLab made it or never called startLab.
    if (sim)
        sim->stop();
    sim.reset();
    if (!m_scratch.empty())
        std::filesystem::remove_all(m_scratch);
    m_scratch.clear();
}

std::string LabTest::scratchFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    if (m_scratch.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexmund-netsdk-XXXXXX").string();
        // mkdtemp replaces the XXXXXX inside the string's own buffer, so pattern then names the
        // created directory; it is made once per test and later files share it.
        if (mkdtemp(pattern.data()))
            m_scratch = pattern;
    }
    const std::string path = m_scratch + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

int LabTest::loginTo(size_t index, const std::string& password)
{
    const camsim::CameraSnapshot s = camera(index);
    const int handle = IP_NET_DVR_Login(s.state.ip.c_str(), s.state.port, "admin", password.c_str(), nullptr);
    EXPECT_GT(handle, 0);
    // Any of the four events ends the wait, but only 4 counts as success; the handle is returned
    // either way so the test can go on.
    EXPECT_EQ(events.waitStatus(handle, {2, 4, 5, 31}), 4) << "login to camera " << index;
    return handle;
}

camsim::CameraSnapshot LabTest::camera(size_t index) const
{
    camsim::CameraSnapshot s;
    EXPECT_TRUE(sim->snapshot(index, s));
    return s;
}

int LabTest::searchOn(const char* localAddress, int expected)
{
    if (localAddress)
        IP_NET_DVR_StartSearchIPCEx(localAddress);
    else
        IP_NET_DVR_StartSearchIPC();
    // The result of this wait is not checked: on timeout the count returned below is what the
    // caller compares with expected.
    Eventually([&] { return IP_NET_DVR_GetSearchIPCCount() >= expected; });
    // A short extra wait shows that nothing beyond the expected set arrives.
    Eventually([] { return false; }, 100);
    return IP_NET_DVR_GetSearchIPCCount();
}

} // namespace vx::netsdk::test
