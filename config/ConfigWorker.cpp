#include "config/ConfigWorker.h"

#include "access/DeviceAccess.h"
#include "config/ConfigRun.h"
#include "config/ConfigTransport.h"
#include "platform/Clock.h"
#include "sdk/netsdk/NetSdk.h"

#include <QCoreApplication>

namespace vx::config {

void ApplyConfigToDevice(const RunContext& run, const DevicePtr& device)
{
    if (ConfigLogin(run, device) == 0) {
        for (const ReplyFlag flag : ApplyOrder()) {
            const ConfigSection& section = SectionOf(flag);
            if (!SectionApplied(run.block, section))
                continue;
            for (int attempt = 0; attempt < SectionAttempts; ++attempt) {
                if (run.stop.stop_requested())
                    return;
                if (SendConfigSection(run, device, section) == 0)
                    break;
                vx::platform::Sleep(RetryPauseMs, run.stop);
            }
        }
        if (run.block.lockDefaults != 0 && !run.stop.stop_requested())
            IP_NET_DVR_SystemControl(device->sessionHandle.load(), LockDefaultsCode, 0, "");
    }
    if (run.stop.stop_requested())
        return;
    device->done.store(1);
    if (QObject* target = run.access.port().eventTarget())
        vx::access::PostWindowEvent(target, new RunFinishedEvent());
}

} // namespace vx::config
