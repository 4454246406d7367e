/*
 * Runs one device's part of a configuration run on its worker thread. ConfigureDevice logs in and
 * sends each ticked editor section in ApplyOrder, retrying refusals and keeping the first failure.
 * ApplyConfigToDevice turns that into a single outcome in the run's ledger, marks the device done
 * and posts RunFinishedEvent, which the window hands to ConfigRun::workerFinished.
 */
#include "config/ConfigWorker.h"

#include "access/DeviceAccess.h"
#include "access/RowUpdatePoster.h"
#include "config/ConfigRun.h"
#include "config/ConfigTransport.h"
#include "access/ReadBackText.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "sdk/netsdk/NetSdk.h"

#include <QCoreApplication>

namespace vx::config {
namespace {

// What the login and the ticked sections came to.
struct DeviceRunResult {
    bool loggedIn = false;
    const ConfigSection* firstFailed = nullptr; // the first section that failed
    std::optional<int> answer;                  // the camera's answer to that section
    SectionResult failure;                      // what that section came to (a read-back's difference)
    // Starts true and is cleared by any ticked section not read back equal, which includes every
    // section when the read-back is off.
    bool allVerified = true;                    // every sent section was read back equal
    bool anySent = false;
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
        SectionResult sent;
        // Retries only while the camera has not accepted; `sent` keeps the last attempt's result.
        for (int attempt = 0; attempt < SectionAttempts && !sent.accepted; ++attempt) {
            if (run.stop.stop_requested())
                return result;
            // An accepted section that reads back different is not sent again: the camera
            // took it and keeps something else.
            sent = SendConfigSection(run, device, section);
            // Also pauses after the last failed attempt, before the next section.
            if (!sent.accepted)
                run.waits.pause(RetryPauseMs, run.stop);
        }
        result.anySent = true;
        result.allVerified = result.allVerified && sent.verification == vx::access::Verification::Verified;
        // Only the first failure is kept; the remaining ticked sections are still sent.
        if (!sent.succeeded() && !result.firstFailed) {
            result.firstFailed = &section;
            result.answer = ReplyAnswer(*device, section);
            result.failure = sent;
        }
    }
    // Sent after the sections whether or not they succeeded; its result is not examined.
    if (run.block.lockDefaults != 0 && !run.stop.stop_requested())
        IP_NET_DVR_SystemControl(device->sessionHandle.load(), LockDefaultsCode, 0, "");
    return result;
}

} // namespace

void ApplyConfigToDevice(const RunContext& run, const DevicePtr& device, vx::access::OutcomeLedger& outcomes)
{
    const DeviceRunResult result = ConfigureDevice(run, device);
    // A stopped run records no outcome, leaves done unset and posts no event.
    if (run.stop.stop_requested())
        return;
    // The branch order sets precedence. A read-back difference in the first failed section
    // outranks a plain failure. Verified needs the read-back on and at least one section sent, so
    // a device with nothing ticked ends as succeeded.
    if (!result.loggedIn) {
        outcomes.skip(device, vx::access::OutcomeReason::NoSession);
    } else if (result.firstFailed && result.failure.readBackFailed()) {
        run.access.rows().reportStatus(device, vx::access::ReadBackFailureText(result.failure.differing));
        outcomes.differs(device, result.firstFailed->root, result.failure.differing);
    } else if (result.firstFailed) {
        run.access.rows().reportStatus(device, vx::res::LoadText(result.firstFailed->label) +
                                                   vx::res::LoadText(ids::CfgFailed));
        outcomes.fail(device, result.firstFailed->root, result.answer);
    } else if (run.access.readBackOn() && result.anySent && result.allVerified) {
        outcomes.verified(device);
    } else {
        outcomes.succeed(device);
    }
    device->done.store(1);
    if (QObject* target = run.access.port().eventTarget())
        vx::access::PostWindowEvent(target, new RunFinishedEvent());
}

} // namespace vx::config
