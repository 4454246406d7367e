/*
 * Runs the ticked configuration sections over ONVIF devices and records one outcome per device in
 * the shared ledger. ApplyConfigToOnvifDevices hands each device to ApplyConfigToOnvifDevice on a
 * concurrent worker. That function filters the run's sections in ApplyOrder, skips a device with
 * nothing ONVIF carries, and otherwise calls ApplySectionsToOnvifDevice. ConfigureDevice logs in
 * through OnvifLink, applies each section with ApplyOnvifSection and gathers a DeviceRunResult,
 * which OutcomeOf turns into the recorded CommandOutcome. Finish marks the device done and posts
 * RunFinishedEvent; a stopped run and a direct ApplySectionsToOnvifDevice call do not reach it.
 */
#include "config/OnvifSections.h"

#include "access/DeviceAccess.h"
#include "access/ReadBackText.h"
#include "access/RowUpdatePoster.h"
#include "config/ConfigRun.h"
#include "config/OnvifSectionCalls.h"
#include "config/OnvifSectionMap.h"
#include "platform/CodePage.h"
#include "platform/ConcurrentEach.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <QCoreApplication>

namespace vx::config {
namespace {

using vx::access::CommandOutcome;
using vx::access::OutcomeReason;
using vx::access::OutcomeResult;
using vx::access::Verification;
using vx::res::LoadText;

void Show(const RunContext& run, const DevicePtr& device, const QString& text)
{
    run.access.rows().reportStatus(device, text);
}

void Step(const RunContext& run, const DevicePtr& device, const ConfigSection& section, vx::access::StepState state)
{
    vx::access::PostCommandStep(run.access.port(), run.kind, device, section.root, state);
}

QString NotSupportedText(const ConfigSection& section)
{
    return LoadText(section.label) + LoadText(ids::AllNetworkUnsupported);
}

// The account the search read the device with (the record's; ONVIF takes UTF-8).
vx::onvif::Credentials AccountOf(const DeviceRecord& device)
{
    // Both fields are taken from the record and converted from the ANSI code page to UTF-8 before
    // they are sent.
    return {vx::platform::AnsiToUtf8(RecordText(device, device.userName)),
            vx::platform::AnsiToUtf8(RecordText(device, device.password))};
}

// The per-device tally: `unsupported` mixes whole section roots and single attribute names,
// `failure` holds the result of the section named by `firstFailed`, and `allVerified` stays true
// only while every carried section read back Verified.
struct DeviceRunResult {
    bool loggedIn = false;
    bool anyCarried = false;
    bool allVerified = true;
    const ConfigSection* firstFailed = nullptr;
    OnvifSectionResult failure;
    std::vector<std::string> unsupported;
};

DeviceRunResult ConfigureDevice(const RunContext& run, const DevicePtr& device, const std::vector<ReplyFlag>& ticked)
{
    DeviceRunResult result;
    Show(run, device, LoadText(ids::CfgLoggingIn));
    OnvifLink link(RecordText(*device, device->onvifXAddr), AccountOf(*device), run.stop);
    // When the login fails, `loggedIn` stays false, and ApplySectionsToOnvifDevice records the
    // device as skipped for NoSession.
    if (!link.open()) {
        Show(run, device, LoadText(ids::CfgLoginFailed));
        return result;
    }
    result.loggedIn = true;
    Show(run, device, LoadText(ids::CfgLoginSucceeded));
    const bool readBack = run.access.readBackOn();
    for (const ReplyFlag flag : ticked) {
        // On stop, the partial result is returned; the caller checks the stop itself and records
        // nothing.
        if (run.stop.stop_requested())
            return result;
        const ConfigSection& section = SectionOf(flag);
        if (!OnvifCarries(flag)) {
            Show(run, device, NotSupportedText(section));
            result.unsupported.emplace_back(section.root);
            continue;
        }
        const QString label = LoadText(section.label);
        Step(run, device, section, vx::access::StepState::Started);
        Show(run, device, label);
        std::optional<std::string> newPassword;
        // Started and Done steps bracket the call whatever it returns, so every carried flag posts
        // both steps.
        OnvifSectionResult sent = ApplyOnvifSection(link, run.block, flag, readBack, newPassword);
        Step(run, device, section, vx::access::StepState::Done);
        // The record follows the camera's account: the next command logs in with it.
        if (newPassword)
            SetRecordText(*device, device->password, *newPassword);
        // A section whose carried field is false is reported exactly like a flag ONVIF never
        // carries.
        if (!sent.carried) {
            Show(run, device, NotSupportedText(section));
            result.unsupported.emplace_back(section.root);
            continue;
        }
        result.anyCarried = true;
        // Each list is iterated by copy, so moving its strings out is allowed; an attribute
        // already listed, from an earlier section or as a section root, is not added again.
        for (std::vector<std::string> uncarried : {OnvifUncarriedAttributes(run.block, flag), sent.uncarried})
            for (std::string& attribute : uncarried)
                if (std::find(result.unsupported.begin(), result.unsupported.end(), attribute) == result.unsupported.end())
                    result.unsupported.push_back(std::move(attribute));
        if (sent.readBackFailed())
            Show(run, device, vx::access::ReadBackFailureText(sent.differing));
        else
            Show(run, device, label + LoadText(sent.accepted ? ids::CfgSucceeded : ids::CfgFailed));
        // With read-back off, no section is Verified, so this turns false; OutcomeOf reads it only
        // when read-back is on.
        result.allVerified = result.allVerified && sent.verification == Verification::Verified;
        // Only the first failing section is kept; later sections still run and still add to
        // `unsupported`.
        if (!sent.succeeded() && !result.firstFailed) {
            result.firstFailed = &section;
            result.failure = std::move(sent);
        }
    }
    return result;
}

CommandOutcome OutcomeOf(const RunContext& run, const DevicePtr& device, const DeviceRunResult& result)
{
    CommandOutcome outcome;
    outcome.device = device;
    outcome.unsupported = result.unsupported;
    // A single failed section makes the whole device Failed, with that section's root as the step
    // and any read-back difference carried into the outcome.
    if (result.firstFailed) {
        outcome.result = OutcomeResult::Failed;
        outcome.step = result.firstFailed->root;
        if (result.failure.readBackFailed()) {
            outcome.verification = result.failure.verification;
            outcome.differing = result.failure.differing;
            Show(run, device, vx::access::ReadBackFailureText(result.failure.differing));
        } else {
            Show(run, device, LoadText(result.firstFailed->label) + LoadText(ids::CfgFailed));
        }
        return outcome;
    }
    outcome.result = OutcomeResult::Succeeded;
    // A success that left any section or attribute out still counts as a success, but with the
    // reason NotSupported.
    outcome.reason = result.unsupported.empty() ? OutcomeReason::None : OutcomeReason::NotSupported;
    if (run.access.readBackOn() && result.allVerified)
        outcome.verification = Verification::Verified;
    return outcome;
}

void Finish(const RunContext& run, const DevicePtr& device)
{
    // The done flag is stored before the event is posted; when the port has no event target, the
    // device is only marked done.
    device->done.store(1);
    if (QObject* target = run.access.port().eventTarget())
        vx::access::PostWindowEvent(target, new RunFinishedEvent());
}

} // namespace

bool ApplySectionsToOnvifDevice(const RunContext& run, const DevicePtr& device, const std::vector<ReplyFlag>& sections,
                                vx::access::OutcomeLedger& outcomes)
{
    const DeviceRunResult result = ConfigureDevice(run, device, sections);
    // After a stop, nothing is recorded for the device and false is returned.
    if (run.stop.stop_requested())
        return false;
    if (!result.loggedIn) {
        outcomes.skip(device, OutcomeReason::NoSession);
        return false;
    }
    // This branch is reached when every ticked section turned out to be uncarried, so the device
    // is recorded as Skipped with the sections it listed.
    if (!result.anyCarried && !result.firstFailed) {
        // The camera offered nothing the sections map to.
        Show(run, device, LoadText(ids::AllNetworkUnsupported));
        CommandOutcome skipped;
        skipped.device = device;
        skipped.result = OutcomeResult::Skipped;
        skipped.reason = OutcomeReason::NotSupported;
        skipped.unsupported = result.unsupported;
        outcomes.record(std::move(skipped));
        return false;
    }
    CommandOutcome outcome = OutcomeOf(run, device, result);
    const bool succeeded = outcome.result == OutcomeResult::Succeeded;
    outcomes.record(std::move(outcome));
    return succeeded;
}

void ApplyConfigToOnvifDevice(const RunContext& run, const DevicePtr& device, vx::access::OutcomeLedger& outcomes)
{
    std::vector<ReplyFlag> ticked;
    bool anyCarried = false;
    // Ticked sections keep ApplyOrder's order, not the order in which they were ticked.
    for (const ReplyFlag flag : ApplyOrder())
        if (SectionApplied(run.block, SectionOf(flag))) {
            ticked.push_back(flag);
            anyCarried = anyCarried || OnvifCarries(flag);
        }
    // Nothing ONVIF carries: the device is not asked anything.
    if (!anyCarried) {
        Show(run, device, LoadText(ids::AllNetworkUnsupported));
        outcomes.skip(device, OutcomeReason::NotSupported);
        Finish(run, device);
        return;
    }
    ApplySectionsToOnvifDevice(run, device, ticked, outcomes);
    // A stopped run returns without Finish, so the device is not marked done and no event is
    // posted.
    if (run.stop.stop_requested())
        return;
    Finish(run, device);
}

void ApplyConfigToOnvifDevices(const RunContext& run, const std::vector<DevicePtr>& devices,
                               vx::access::OutcomeLedger& outcomes)
{
    // Each device on its own thread: a silent one holds one thread until its calls' time runs
    // out, and the others go on.
    vx::platform::ForEachConcurrently(devices.size(), OnvifConfigDevicesAtOnce, run.stop, [&](size_t at) {
        // Each worker builds its own RunContext from the run's fields; the ledger is the one
        // passed in, shared by all workers.
        const RunContext own{run.access, run.block, run.stop, run.kind};
        ApplyConfigToOnvifDevice(own, devices[at], outcomes);
    });
}

} // namespace vx::config
