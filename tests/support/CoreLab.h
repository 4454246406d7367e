#pragma once
// The headless core against an in-process simulator: a lab fleet, the SDK in lab mode, the
// tool's core (ToolCore) on a HeadlessWindowPort, and the Qt event loop run by the test while
// it waits. Time runs scaled; waits are on wall time and generous.

#include "access/HeadlessWindowPort.h"
#include "access/WindowState.h"
#include "camsim/LabFleets.h"
#include "camsim/Simulator.h"
#include "core/ToolCore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace vx::test {

// The process's Qt core application (created on first use).
void EnsureCoreApp();
// Runs the event loop until the condition holds or the wall time has passed.
bool RunUntil(const std::function<bool()>& condition, int wallMs = 30000);

// Tests build their labs from the numbered lab fleet (camsim/LabFleets.h).
using camsim::NumberedLabCamera;
using camsim::NumberedLabFleet;

class CoreLab : public ::testing::Test {
protected:
    // With `onvifSearch` the core's search also probes the simulator's ONVIF cameras
    // (VEXMUND_ONVIF_LAB), as the tool does beside the SDK's search.
    void startLab(camsim::FleetSpec fleet, double timeScale = 0.05, bool onvifSearch = false);
    void TearDown() override;

    // Starts the first search and waits until the search and its logins have finished.
    void searchAndWait();
    // Waits until every logged-in row shows its version and title.
    void waitForReads();
    int rowOf(const std::string& serial) const;
    QString cell(const std::string& serial, int column) const;
    DevicePtr device(const std::string& serial) const;
    // Ticks every row.
    void tickAll();
    // The simulator's view of the camera with that serial number (a failed check when none).
    camsim::CameraSnapshot camera(const std::string& serial) const;
    // From now on every status text a row shows is also handed to `record` (serial, text), in
    // the order the rows show them.
    void recordStatusTexts(std::function<void(const std::string& serial, const QString& text)> record);

    std::unique_ptr<camsim::Simulator> sim;
    vx::access::WindowState state;
    std::unique_ptr<vx::access::HeadlessWindowPort> port;
    QTemporaryDir settingsDir;
    std::unique_ptr<vx::core::ToolCore> core;
};

} // namespace vx::test
