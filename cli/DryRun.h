#pragma once
// The dry run: what a command would do to each selected camera, one line per camera on standard
// output, and nothing sent. The search and its logins run as for any command (they read each
// camera's version and platform, so the plan of an upgrade names the package each camera would
// get); no write request, address change, reboot or restore leaves the PC, and no record line
// is written, since nothing was done.

#include "cli/CliOptions.h"
#include "cli/StationSession.h"

#include <cstdio>
#include <string>
#include <vector>

namespace vx::cli {

// One camera's plan in words ("192.168.1.10 -> 192.168.1.3 mask ... gateway ...", "upgrade to
// 2.4.0 with /fw/a.bin", "left out: its address is in conflict").
struct PlannedUnit {
    std::string serial, address, plan;
    bool acts = false;  // the command would write to this camera
    bool found = true;  // false: a listed camera that no row holds
};

// The plans of `step` over the selected units (a not-found unit keeps its "no camera" plan).
std::vector<PlannedUnit> PlanStep(const Step& step, const std::vector<Unit>& units, StationSession& session);

// Prints the plans (a header line, one line per camera, then the summary line) and gives the
// exit status: 1 when a listed camera was not found, else 0.
int PrintDryRun(const Step& step, const std::vector<Unit>& units, StationSession& session, std::FILE* out);

} // namespace vx::cli
