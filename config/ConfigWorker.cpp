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

// The login and every ticked section: true when the login succeeded and every section was
// accepted. `firstFailure` receives the failure text of the first section that failed.
bool ConfigureDevice(const RunContext& run, const DevicePtr& device, QString& firstFailure)
{
    if (ConfigLogin(run, device) != 0)
        return false;
    for (const ReplyFlag flag : ApplyOrder()) {
        const ConfigSection& section = SectionOf(flag);
        if (!SectionApplied(run.block, section))
            continue;
        bool accepted = false;
        for (int attempt = 0; attempt < SectionAttempts && !accepted; ++attempt) {
            if (run.stop.stop_requested())
                return false;
            accepted = SendConfigSection(run, device, section) == 0;
            if (!accepted)
                vx::platform::Sleep(RetryPauseMs, run.stop);
        }
        if (!accepted && firstFailure.isEmpty())
            firstFailure = vx::res::LoadText(section.label) + vx::res::LoadText(ids::CfgFailed);
    }
    if (run.block.lockDefaults != 0 && !run.stop.stop_requested())
        IP_NET_DVR_SystemControl(device->sessionHandle.load(), LockDefaultsCode, 0, "");
    return firstFailure.isEmpty();
}

} // namespace

void ApplyConfigToDevice(const RunContext& run, const DevicePtr& device, RunTally& tally)
{
    QString firstFailure;
    const bool succeeded = ConfigureDevice(run, device, firstFailure);
    if (run.stop.stop_requested())
        return;
    if (!firstFailure.isEmpty())
        run.access.rows().reportStatus(device, firstFailure);
    ++(succeeded ? tally.succeeded : tally.failed);
    device->done.store(1);
    if (QObject* target = run.access.port().eventTarget())
        vx::access::PostWindowEvent(target, new RunFinishedEvent());
}

} // namespace vx::config
