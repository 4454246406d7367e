#pragma once
// A lab for one test: an in-process simulator with a fleet, the SDK initialised in lab mode
// against it, and the callbacks recorded. Time runs scaled so that reboots and timeouts pass
// quickly; waits are on wall time and generous.

#include "camsim/Simulator.h"
#include "tests/netsdk/SdkEvents.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx::netsdk::test {

// A camera on the adapter "eth0" of the test lab: serial "SN<n>", MAC ending in n,
// address 192.168.1.<10+n>.
camsim::CameraSpec MakeCamera(int n);
// Two adapters: eth0 192.168.1.3/24 and eth1 10.0.0.3/8; local host 192.168.1.3.
camsim::FleetSpec MakeFleet(int cameraCount);

class LabTest : public ::testing::Test {
protected:
    void startLab(camsim::FleetSpec fleet, double timeScale = 0.02);
    void TearDown() override;

    // Logs in to camera i with its current address and the given password; returns the handle
    // after status event 4 (fails the test otherwise).
    int loginTo(size_t index, const std::string& password = "739105");
    camsim::CameraSnapshot camera(size_t index) const;
    // Collects a search period bound to localAddress until it holds `expected` results.
    int searchOn(const char* localAddress, int expected);
    // Writes a file into this test's scratch directory (removed after the test); returns its path.
    std::string scratchFile(const std::string& name, const std::vector<uint8_t>& bytes);

    std::unique_ptr<camsim::Simulator> sim;
    SdkEvents events;
    std::string m_scratch;
};

} // namespace vx::netsdk::test
