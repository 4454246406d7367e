#pragma once
// The headless core against an in-process simulator: a lab fleet, the SDK in lab mode, a
// DiscoveryCore with a HeadlessWindowPort, and the Qt event loop run by the test while it
// waits. Time runs scaled; waits are on wall time and generous.

#include "access/HeadlessWindowPort.h"
#include "access/WindowState.h"
#include "camsim/Simulator.h"
#include "discovery/DiscoveryCore.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace vx::discovery::test {

// The process's Qt core application (created on first use).
void EnsureCoreApp();
// Runs the event loop until the condition holds or the wall time has passed.
bool RunUntil(const std::function<bool()>& condition, int wallMs = 30000);

// A camera on adapter "eth0": serial "SN<n>", address 192.168.1.<10+n>, title "Cam<n>".
camsim::CameraSpec LabCamera(int n);
// Adapters eth0 192.168.1.3/24 and eth1 10.0.0.3/8.
camsim::FleetSpec LabFleet(int cameras);

class CoreLab : public ::testing::Test {
protected:
    void startLab(camsim::FleetSpec fleet, double timeScale = 0.05);
    void TearDown() override;

    // Starts the first search and waits until the search and its logins have finished.
    void searchAndWait();
    // Waits until every logged-in row shows its version and title.
    void waitForReads();
    int rowOf(const std::string& serial) const;
    QString cell(const std::string& serial, int column) const;
    DeviceRecord* device(const std::string& serial) const;

    std::unique_ptr<camsim::Simulator> sim;
    vx::access::WindowState state;
    std::unique_ptr<vx::access::HeadlessWindowPort> port;
    std::unique_ptr<DiscoveryCore> core;
};

} // namespace vx::discovery::test
