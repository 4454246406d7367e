#include "config/ConfigWorker.h"

#include "access/DeviceAccess.h"
#include "config/ConfigRun.h"
#include "config/ConfigTransport.h"
#include "platform/Clock.h"
#include "sdk/netsdk/NetSdk.h"

#include <QCoreApplication>

namespace vx::config {

void ApplyConfigToDevice(const RunContext& run, const DevicePtr& device, vx::access::OutcomeLedger& outcomes)
{
    if (ConfigLogin(run, device) == 0) {
        const ConfigSection* firstFailed = nullptr;
        std::optional<int> answer;
        for (const ReplyFlag flag : ApplyOrder()) {
            const ConfigSection& section = SectionOf(flag);
            if (!SectionApplied(run.block, section))
                continue;
            bool accepted = false;
            for (int attempt = 0; attempt < SectionAttempts && !accepted; ++attempt) {
                if (run.stop.stop_requested())
                    return;
                accepted = SendConfigSection(run, device, section) == 0;
                if (!accepted)
                    vx::platform::Sleep(RetryPauseMs, run.stop);
            }
            if (!accepted && !firstFailed) {
                firstFailed = &section;
                answer = ReplyAnswer(*device, section);
            }
        }
        if (run.block.lockDefaults != 0 && !run.stop.stop_requested())
            IP_NET_DVR_SystemControl(device->sessionHandle.load(), LockDefaultsCode, 0, "");
        if (firstFailed)
            outcomes.fail(device, firstFailed->root, answer);
        else
            outcomes.succeed(device);
    } else {
        outcomes.skip(device, vx::access::OutcomeReason::NoSession);
    }
    if (run.stop.stop_requested())
        return;
    device->done.store(1);
    if (QObject* target = run.access.port().eventTarget())
        vx::access::PostWindowEvent(target, new RunFinishedEvent());
}

} // namespace vx::config
