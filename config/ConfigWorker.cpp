#include "config/ConfigWorker.h"

#include "access/DeviceAccess.h"
#include "access/RowUpdatePoster.h"
#include "config/ConfigRun.h"
#include "config/ConfigTransport.h"
#include "platform/Clock.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "sdk/netsdk/NetSdk.h"

#include <QCoreApplication>

namespace vx::config {
namespace {

// What the login and the ticked sections came to.
struct DeviceRunResult {
    bool loggedIn = false;
    const ConfigSection* firstFailed = nullptr; // the first section the camera did not accept
    std::optional<int> answer;                  // the camera's answer to that section
};

DeviceRunResult ConfigureDevice(const RunContext& run, const DevicePtr& device)
{
    DeviceRunResult result;
    if (ConfigLogin(run, device) != 0)
        return result;
    result.loggedIn = true;
    for (const ReplyFlag flag : ApplyOrder()) {
        const ConfigSection& section = SectionOf(flag);
        if (!SectionApplied(run.block, section))
            continue;
        bool accepted = false;
        for (int attempt = 0; attempt < SectionAttempts && !accepted; ++attempt) {
            if (run.stop.stop_requested())
                return result;
            accepted = SendConfigSection(run, device, section) == 0;
            if (!accepted)
                vx::platform::Sleep(RetryPauseMs, run.stop);
        }
        if (!accepted && !result.firstFailed) {
            result.firstFailed = &section;
            result.answer = ReplyAnswer(*device, section);
        }
    }
    if (run.block.lockDefaults != 0 && !run.stop.stop_requested())
        IP_NET_DVR_SystemControl(device->sessionHandle.load(), LockDefaultsCode, 0, "");
    return result;
}

} // namespace

void ApplyConfigToDevice(const RunContext& run, const DevicePtr& device, vx::access::OutcomeLedger& outcomes)
{
    const DeviceRunResult result = ConfigureDevice(run, device);
    if (run.stop.stop_requested())
        return;
    if (!result.loggedIn) {
        outcomes.skip(device, vx::access::OutcomeReason::NoSession);
    } else if (result.firstFailed) {
        run.access.rows().reportStatus(device, vx::res::LoadText(result.firstFailed->label) +
                                                   vx::res::LoadText(ids::CfgFailed));
        outcomes.fail(device, result.firstFailed->root, result.answer);
    } else {
        outcomes.succeed(device);
    }
    device->done.store(1);
    if (QObject* target = run.access.port().eventTarget())
        vx::access::PostWindowEvent(target, new RunFinishedEvent());
}

} // namespace vx::config
