#pragma once
// A lab for one test: an in-process simulator with a fleet, the SDK initialised in lab mode
// against it, and the callbacks recorded. Time runs scaled so that reboots and timeouts pass
// quickly; waits are on wall time and generous.

#include "camsim/LabFleets.h"
#include "camsim/Simulator.h"
#include "tests/netsdk/SdkEvents.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx::netsdk::test {

// Tests build their labs from the numbered lab fleet (camsim/LabFleets.h).
using camsim::NumberedLabCamera;
using camsim::NumberedLabFleet;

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
