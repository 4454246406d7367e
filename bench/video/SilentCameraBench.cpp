// The window's responsiveness while it deals with a camera that never answers, against the
// in-process simulator at real time, offscreen:
//   1. the single view ("播放") of a camera that never answers its login: three logins, each
//      given 1.5 s for the camera's outcome, then the view closes (the stream's stop and the
//      200 ms pause);
//   2. the address change ("执行修改") of a camera off the network, whose change waits 2 s for
//      an answer that never comes.
// For each, the UI loop's longest gap (goal: under 50 ms): the logins, the change and the
// pauses run off the window's thread, so nothing there waits for the camera.

#include "bench/BenchReport.h"
#include "bench/video/VideoLab.h"
#include "batch/AddressAssignment.h"
#include "discovery/DiscoveryCore.h"
#include "platform/CodePage.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "settings/SettingsFile.h"
#include "video/SingleView.h"
#include "video/ui/WatchVideo.h"

namespace {

using vx::bench::Goal;
using vx::bench::ReportCheck;
using vx::bench::ReportFigure;

constexpr double GapGoalMs = 50;

void MeasureSingleView(vx::core::ToolCore& core, const DevicePtr& device, vx::camsim::Simulator& sim)
{
    core.access().Logout(device);
    vx::camsim::Faults silent;
    silent.silentLogin = true;
    sim.setFaults(static_cast<size_t>(sim.findCamera(RecordText(*device, device->serialNumber))), silent);

    vx::video::WatchVideo view(core.access(), device, true);
    const vx::bench::UiGapMeter gaps;
    view.show();
    const bool tried = vx::bench::RunUntil(
        [&] { return view.loginAttempts() == vx::video::SingleView::LoginTries; }, 60000);
    // The last try's wait, then the close.
    vx::bench::RunUntil([&] { return core.access().logins().pendingCount() == 0; }, 10000);
    view.done(0);
    const bool closed = vx::bench::RunUntil([&] { return !view.isVisible(); }, 10000);
    ReportCheck("the single view tried the silent camera three times and closed", tried && closed,
                "three logins, then closed");
    ReportFigure("longest UI event-loop gap, single view of a camera that never answers its login",
                 gaps.longestMs(), " ms", Goal::AtMost, GapGoalMs);
}

void MeasureReaddressing(vx::core::ToolCore& core, const DevicePtr& device, vx::camsim::Simulator& sim)
{
    const size_t index = static_cast<size_t>(sim.findCamera(RecordText(*device, device->serialNumber)));
    sim.setRebootMs(index, 600000);
    sim.reboot(index);
    vx::discovery::DeviceTable& table = core.table();
    for (int row = 0; row < table.RowCount(); ++row)
        table.SetTicked(row, table.RowDevice(row) == device);
    vx::settings::AddressAssignSettings& assign = core.settingsFile().settings().assign;
    assign.mode = 0;
    const int row = table.RowOf(device.get());
    const QString failed = vx::res::LoadText(vx::ids::AddressChangeFailed);

    const vx::bench::UiGapMeter gaps;
    core.addressAssignment().ChangeAddresses();
    const bool answered = vx::bench::RunUntil([&] { return table.GetCellText(row, vx::access::StatusColumn) == failed; },
                                              30000);
    const double longest = gaps.longestMs();
    core.addressAssignment().stop();
    ReportCheck("the change of the camera off the network ended as failed", answered, "\"修改IP失败\" in its row");
    ReportFigure("longest UI event-loop gap, address change of a camera off the network", longest, " ms", Goal::AtMost,
                 GapGoalMs);
}

} // namespace

int main(int argc, char** argv)
{
    return vx::bench::VideoBenchMain(argc, argv, "VEXMUND_SILENT_SECONDS", [](int) {
        std::printf("a camera that never answers: the window's longest wait\n");
        return vx::bench::WithLabCore(2, [](vx::core::ToolCore& core, const std::vector<DevicePtr>& devices,
                                            vx::camsim::Simulator& sim) {
            MeasureSingleView(core, devices[0], sim);
            MeasureReaddressing(core, devices[1], sim);
        });
    });
}
