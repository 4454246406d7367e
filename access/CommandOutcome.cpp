/*
 * Keeps one outcome per device for a command and posts the command's step, end and verification
 * events to the window. The constructor seeds an undecided entry for each given device. Every
 * verdict helper builds a CommandOutcome and passes it to decide, which under the lock writes only
 * the first verdict for a device. outcomes copies the list and stamps a step on the undecided
 * entries, and PostCommandEnded sends that copy. Each post function does nothing when the port has
 * no event target.
 */
#include "access/CommandOutcome.h"

#include "access/WindowPort.h"

#include <algorithm>

namespace vx::access {

// None maps to an empty view, and the trailing return gives the same for a value outside the
// enumerators.
std::string_view ReasonName(OutcomeReason reason)
{
    switch (reason) {
    case OutcomeReason::None:
        return {};
    case OutcomeReason::NotFound:
        return "not-found";
    case OutcomeReason::Conflict:
        return "conflict";
    case OutcomeReason::NotSupported:
        return "not-supported";
    case OutcomeReason::NoSession:
        return "no-session";
    case OutcomeReason::Already:
        return "already";
    }
    return {};
}

OutcomeLedger::OutcomeLedger(CommandKind kind, const std::vector<DevicePtr>& devices) : m_kind(kind)
{
    for (const DevicePtr& device : devices)
        add(device);
}

void OutcomeLedger::add(const DevicePtr& device)
{
    std::lock_guard guard(m_lock);
    // Devices are compared by pointer, so a device given twice keeps one entry at its first
    // position; m_decided grows with m_outcomes so the two stay index-aligned.
    if (std::any_of(m_outcomes.begin(), m_outcomes.end(), [&](const CommandOutcome& o) { return o.device == device; }))
        return;
    CommandOutcome undecided;
    undecided.device = device;
    m_outcomes.push_back(std::move(undecided));
    m_decided.push_back(false);
}

// Searches the entries one by one and returns false for a device not in the ledger or already
// decided, so a late reply never overturns the first verdict.
bool OutcomeLedger::decide(const DevicePtr& device, CommandOutcome outcome)
{
    std::lock_guard guard(m_lock);
    for (size_t i = 0; i < m_outcomes.size(); ++i) {
        if (m_outcomes[i].device != device)
            continue;
        if (m_decided[i])
            return false;
        // The ledger's own pointer is written over the outcome's, so the entry still matches later
        // lookups even if the passed outcome carried another device.
        outcome.device = device;
        m_outcomes[i] = std::move(outcome);
        m_decided[i] = true;
        return true;
    }
    return false;
}

namespace {

// With the defaults this gives a bare result with no reason, step or answer, and NotRead
// verification.
CommandOutcome Outcome(OutcomeResult result, OutcomeReason reason = OutcomeReason::None, std::string_view step = {},
                       std::optional<int> answer = std::nullopt, Verification verification = Verification::NotRead)
{
    CommandOutcome outcome;
    outcome.result = result;
    outcome.reason = reason;
    outcome.step = std::string(step);
    outcome.answer = answer;
    outcome.verification = verification;
    return outcome;
}

} // namespace

bool OutcomeLedger::succeed(const DevicePtr& device, OutcomeReason reason)
{
    return decide(device, Outcome(OutcomeResult::Succeeded, reason));
}

bool OutcomeLedger::fail(const DevicePtr& device, std::string_view step, std::optional<int> answer)
{
    return decide(device, Outcome(OutcomeResult::Failed, OutcomeReason::None, step, answer));
}

bool OutcomeLedger::skip(const DevicePtr& device, OutcomeReason reason)
{
    return decide(device, Outcome(OutcomeResult::Skipped, reason));
}

bool OutcomeLedger::verified(const DevicePtr& device, OutcomeReason reason)
{
    return decide(device, Outcome(OutcomeResult::Succeeded, reason, {}, std::nullopt, Verification::Verified));
}

bool OutcomeLedger::differs(const DevicePtr& device, std::string_view step, std::string_view attribute)
{
    // An empty attribute marks the read-back as unanswered rather than differing, and differing
    // then stays empty.
    CommandOutcome outcome = Outcome(OutcomeResult::Failed, OutcomeReason::None, step, std::nullopt,
                                     attribute.empty() ? Verification::Unanswered : Verification::Differs);
    outcome.differing = std::string(attribute);
    return decide(device, std::move(outcome));
}

bool OutcomeLedger::pendingVerification(const DevicePtr& device)
{
    return decide(device, Outcome(OutcomeResult::Succeeded, OutcomeReason::None, {}, std::nullopt,
                                  Verification::Pending));
}

bool OutcomeLedger::record(CommandOutcome outcome)
{
    // The device comes from the outcome itself; an outcome whose device is not in the ledger is
    // refused with false.
    const DevicePtr device = outcome.device;
    return decide(device, std::move(outcome));
}

// Returns a copy in constructor order, taken under the lock. An undecided entry keeps the default
// result Failed and gets undecidedStep as its step, for example "no-answer", while its stored
// entry stays undecided.
std::vector<CommandOutcome> OutcomeLedger::outcomes(std::string_view undecidedStep) const
{
    std::lock_guard guard(m_lock);
    std::vector<CommandOutcome> all = m_outcomes;
    for (size_t i = 0; i < all.size(); ++i)
        if (!m_decided[i])
            all[i].step = std::string(undecidedStep);
    return all;
}

void PostCommandEnded(WindowPort& port, const OutcomeLedger& ledger, std::string_view undecidedStep)
{
    // The event is allocated here and handed to PostWindowEvent.
    if (QObject* target = port.eventTarget())
        PostWindowEvent(target, new CommandEndedEvent(ledger.kind(), ledger.outcomes(undecidedStep)));
}

void PostCommandVerified(WindowPort& port, CommandKind kind, CommandOutcome outcome)
{
    if (QObject* target = port.eventTarget())
        PostWindowEvent(target, new CommandVerifiedEvent(kind, std::move(outcome)));
}

void PostCommandStep(WindowPort& port, CommandKind kind, const DevicePtr& device, std::string_view step,
                     StepState state, int remainingSeconds)
{
    if (QObject* target = port.eventTarget())
        PostWindowEvent(target, new CommandStepEvent(kind, device, std::string(step), state, remainingSeconds));
}

} // namespace vx::access
