/*
 * Reports one device's result of a maintenance command in a fixed order: a step event, one count,
 * the ledger outcome, then the row's status text. Report settles a plain success or failure.
 * ReportVerdict settles a change that was read back, and first closes both the command's step and
 * the verify step. Both go through Step, which posts the event on the access port tagged with the
 * ledger's kind.
 */
#include "batch/CommandReport.h"

#include "access/DeviceAccess.h"
#include "access/RowUpdatePoster.h"
#include "resources/StringTables.h"

namespace vx::batch {

void Step(const MaintenanceContext& context, const DevicePtr& device, std::string_view step,
          vx::access::StepState state)
{
    vx::access::PostCommandStep(context.access.port(), context.outcomes.kind(), device, step, state);
}

void Report(const MaintenanceContext& context, const DevicePtr& device, bool success, uint32_t successText,
            uint32_t failureText, CommandCounts& counts, std::string_view step, std::optional<int> answer)
{
    Step(context, device, step, vx::access::StepState::Done);
    // Exactly one counter grows per call, so the two counts sum to the devices reported.
    ++(success ? counts.successes : counts.failures);
    // With a restart verifier present, a success is only pending until the verifier settles it. A
    // failure is recorded at `step` with the camera's answer, if there is one.
    if (success && context.restarts)
        context.outcomes.pendingVerification(device);
    else if (success)
        context.outcomes.succeed(device);
    else
        context.outcomes.fail(device, step, answer);
    context.access.rows().reportStatus(device, vx::res::LoadText(success ? successText : failureText));
}

void ReportVerdict(const MaintenanceContext& context, const DevicePtr& device, const ReadBackVerdict& verdict,
                   uint32_t successText, CommandCounts& counts, std::string_view step)
{
    Step(context, device, step, vx::access::StepState::Done);
    Step(context, device, vx::access::steps::Verify, vx::access::StepState::Done);
    // The verdict alone decides the count. RecordVerdict writes the ledger entry, and VerdictText
    // picks the row's text, which is the success text only when verified.
    ++(verdict.isVerified() ? counts.successes : counts.failures);
    RecordVerdict(context.outcomes, device, verdict);
    context.access.rows().reportStatus(device, VerdictText(verdict, successText));
}

} // namespace vx::batch
