/*
 * Runs the time sync, reboot, simple restore and full restore commands over a list of devices on
 * the worker. Each command logs devices in where it needs to (the simple restore does not) and
 * sends its SDK request device by device while honouring the stop. The waiting commands then poll
 * per-device WaitOutcome fields, which are set outside these functions for devices on the
 * command's wait list, and only afterwards report every device through Report or ReportVerdict. A
 * stop returns the counts gathered so far without the final reports. The full restore also runs a
 * device search whose results decide which restored cameras came back at a factory address.
 */
#include "batch/MaintenanceCommands.h"

#include "access/BatchLogin.h"
#include "access/DeviceAccess.h"
#include "access/RowUpdatePoster.h"
#include "batch/BatchWaitLists.h"
#include "batch/CommandReport.h"
#include "batch/ClockReadBack.h"
#include "batch/ReadBackVerdict.h"
#include "batch/RestartVerifier.h"
#include "batch/TimeDocument.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "sdk/netsdk/NetSdk.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>

namespace vx::batch {
namespace {

using vx::res::LoadText;

bool LoggedIn(const DeviceRecord& device)
{
    // A session needs both a positive handle and the LoggedIn state; either one alone counts as no
    // session.
    return device.sessionHandle.load() > 0 && device.loginState == LoginState::LoggedIn;
}

bool IsRecorder(const DeviceRecord& device)
{
    // A device counts as a recorder when its type text contains "NVR" anywhere.
    return RecordText(device, device.deviceType).find("NVR") != std::string::npos;
}

// Checks `done` every `pollMs` for at most `limitMs` (nominal), returning as soon as it
// holds. False only when the stop was requested.
bool WaitFor(const std::function<bool()>& done, uint32_t limitMs, uint32_t pollMs, std::stop_token stop,
             const std::function<void()>& eachPoll = {})
{
    // Unsigned tick differences stay correct across the 32-bit counter's wraparound. For example,
    // with a limit of 3000 and a poll of 1000, checks run at about 0, 1000, 2000 and 3000 ms, and
    // the last one returns on the limit even if `done` is still false.
    const uint32_t start = vx::platform::GetTickCount();
    for (;;) {
        // eachPoll runs before each check, so whatever it changes (such as a search pass) is seen
        // by that same check.
        if (eachPoll)
            eachPoll();
        if (done() || vx::platform::GetTickCount() - start >= limitMs)
            return !stop.stop_requested();
        if (!vx::platform::Sleep(pollMs, stop))
            return false;
    }
}

// The member pointer lets one function check either timeSyncResult or restoreState.
bool AllAnswered(vx::access::DeviceList& list, AtomicState<WaitOutcome> DeviceRecord::*field)
{
    // The list's lock is held for the whole scan of its snapshot.
    std::lock_guard guard(list.lock());
    for (const DevicePtr& device : list.snapshot())
        if ((*device.*field).load() == WaitOutcome::Pending)
            return false;
    return true;
}

// Before a restarting request leaves: the verifier watches the camera from now on.
void ArmRestart(const MaintenanceContext& context, const DevicePtr& device)
{
    // Without a verifier nothing is armed, and Report then records a success at once.
    if (context.restarts)
        context.restarts->arm(device);
}

// A device the login step could not reach: its row keeps the login's text.
void SkipWithoutSession(const MaintenanceContext& context, const DevicePtr& device)
{
    context.outcomes.skip(device, vx::access::OutcomeReason::NoSession);
}

// The camera's answer to a wait: refused or never answered.
std::optional<int> WaitAnswer(WaitOutcome outcome)
{
    // A refusal is reported with -1 as the answer; any other outcome carries no answer.
    if (outcome == WaitOutcome::Failed)
        return -1;
    return std::nullopt;
}

bool IsFactoryAddress(std::string_view address)
{
    // Only an exact text match with one of the FactoryAddresses entries counts.
    return std::any_of(std::begin(FactoryAddresses), std::end(FactoryAddresses),
                       [address](const char* factory) { return address == factory; });
}

// The restore search: once the search has found as many devices as the list had rows, each
// new result of a device waiting for its full restore decides it: back at a factory address
// is a success (the row shows that address), anywhere else a failure.
class RestoreSearch final {
public:
    RestoreSearch(const MaintenanceContext& context, int expectedResults)
        : m_context(context), m_expected(expectedResults) {}

    // Does nothing until the search count first reaches the expected number. The results present
    // at that moment are then read once, and every later call returns at once.
    void pass()
    {
        if (m_done)
            return;
        const int count = IP_NET_DVR_GetSearchIPCCount();
        if (count < m_expected)
            return;
        m_done = true;
        vx::access::DeviceList& waiting = m_context.lists.restoreWait;
        for (; m_cursor < count; ++m_cursor) {
            SearchRecord found{};
            // A result the SDK does not return (a nonzero call result) is passed over.
            if (IP_NET_DVR_GetIPCInfoEx(m_cursor, &found, static_cast<int>(sizeof found)) != 0)
                continue;
            const std::string_view serial = vx::platform::FieldText(found.serialNumber);
            const std::string_view address = vx::platform::FieldText(found.ipAddress);
            // The lookup by serial number and the state change both happen under the wait list's
            // lock.
            std::lock_guard guard(waiting.lock());
            const DevicePtr device = waiting.findIfLocked(
                [serial](const DevicePtr& d) { return RecordText(*d, d->serialNumber) == serial; });
            // A result whose serial matches no waiting device is ignored.
            if (!device)
                continue;
            // Found at a factory address, the device becomes Done and its address column is
            // reposted with that address. Found anywhere else, it becomes Failed.
            if (IsFactoryAddress(address)) {
                device->restoreState.store(WaitOutcome::Done);
                SetRecordText(*device, device->ipAddress, address);
                m_context.access.rows().postRowUpdate(device, vx::access::AddressColumn);
            } else {
                device->restoreState.store(WaitOutcome::Failed);
            }
        }
    }

private:
    const MaintenanceContext& m_context;
    int m_expected;
    int m_cursor = 0;
    bool m_done = false;
};

} // namespace

CommandCounts RunTimeSync(const MaintenanceContext& context, const std::vector<DevicePtr>& devices)
{
    CommandCounts counts;
    for (const DevicePtr& device : devices)
        device->timeSyncResult.store(WaitOutcome::Pending);
    vx::access::EnsureLoggedIn(context.access, devices, context.stop);
    vx::access::DeviceList& waiting = context.lists.timeSync;
    {
        std::lock_guard guard(waiting.lock());
        // Every device joins the wait list before any request leaves.
        waiting.clear();
        for (const DevicePtr& device : devices)
            waiting.append(device);
    }
    // The clocks are read back while the command waits for the answers.
    std::optional<ClockReadBacks> reads;
    // Clock read-back runs only when the context asks for it; each clock that is sent then joins
    // it.
    if (context.readBack)
        reads.emplace(context.access.readBacks(), context.stop);
    for (const DevicePtr& device : devices) {
        if (context.stop.stop_requested())
            return counts;
        // Recorders are skipped as unsupported, get their own status text and are not counted.
        if (IsRecorder(*device)) {
            context.outcomes.skip(device, vx::access::OutcomeReason::NotSupported);
            context.access.rows().postCellText(device, vx::access::StatusColumn, LoadText(ids::NvrUnsupported));
            continue;
        }
        // The time is taken per device, so each document carries the local time of its own send.
        const std::tm localTime = LocalTimeNow();
        const std::string document = TimeDocument(localTime);
        if (!LoggedIn(*device)) {
            // Marked Failed so the wait does not hold for a device that was never asked.
            device->timeSyncResult.store(WaitOutcome::Failed);
            SkipWithoutSession(context, device);
            continue;
        }
        device->timeSyncResult.store(WaitOutcome::Pending);
        Step(context, device, steps::ClockSet, vx::access::StepState::Started);
        // The civil seconds sent and the tick of sending are kept, so the read-back can compare
        // the camera's clock against them.
        const SentClock clock{CivilSeconds(localTime), vx::platform::GetTickCount()};
        // A nonzero result is a refusal: it is recorded as failed at the clock step with that code
        // and is not waited for.
        if (const int sent = IP_NET_DVR_SystemControl(device->sessionHandle.load(), CommandClockSet, 0, document.c_str());
            sent != 0) {
            device->timeSyncResult.store(WaitOutcome::Failed);
            context.outcomes.fail(device, steps::ClockSet, sent);
            continue;
        }
        waiting.append(device);
        if (reads)
            reads->add(device, clock);
    }
    // The first pause comes before the wait for all answers; a stop in either returns without
    // reporting any device.
    if (!vx::platform::Sleep(TimeSyncFirstPauseMs, context.stop) ||
        !WaitFor([&] { return AllAnswered(waiting, &DeviceRecord::timeSyncResult); }, TimeSyncAnswerWaitMs,
                 AnswerPollMs, context.stop))
        return counts;
    // The read-back finishes only after the wait, once all answers are in or the time ran out.
    if (reads)
        reads->finish();
    for (const DevicePtr& device : devices) {
        if (IsRecorder(*device))
            continue;
        // With read-back a clock counts only once read back; one whose answer came after the
        // wait was not read and fails as unanswered, as without read-back.
        if (const std::optional<ReadBackVerdict> verdict = reads ? reads->verdict(device) : std::nullopt)
            ReportVerdict(context, device, *verdict, ids::TimeSyncSucceeded, counts, steps::ClockSet);
        else
            Report(context, device, !reads && device->timeSyncResult == WaitOutcome::Done, ids::TimeSyncSucceeded,
                   ids::TimeSyncFailed, counts, steps::ClockSet, WaitAnswer(device->timeSyncResult.load()));
    }
    // The closing pause's result is ignored, and the counts are returned either way.
    vx::platform::Sleep(TimeSyncLastPauseMs, context.stop);
    return counts;
}

CommandCounts RunReboot(const MaintenanceContext& context, const std::vector<DevicePtr>& devices)
{
    CommandCounts counts;
    vx::access::EnsureLoggedIn(context.access, devices, context.stop);
    for (const DevicePtr& device : devices) {
        if (context.stop.stop_requested())
            return counts;
        if (!LoggedIn(*device)) {
            ++counts.failures; // the login step's "登录失败" stays
            SkipWithoutSession(context, device);
            continue;
        }
        Step(context, device, steps::Reboot, vx::access::StepState::Started);
        // The verifier is armed before the reboot request, so it is already watching when the
        // camera goes down.
        ArmRestart(context, device);
        const int rebooted = IP_NET_DVR_RebootDVR(device->sessionHandle.load());
        // A nonzero result is both the failure and the answer recorded with it.
        Report(context, device, rebooted == 0, ids::RebootSucceeded, ids::RebootFailed, counts, steps::Reboot,
               rebooted == 0 ? std::nullopt : std::optional<int>(rebooted));
    }
    vx::platform::Sleep(RebootLastPauseMs, context.stop);
    return counts;
}

CommandCounts RunSimpleRestore(const MaintenanceContext& context, const std::vector<DevicePtr>& devices)
{
    CommandCounts counts;
    vx::access::DeviceList& waiting = context.lists.restoreWait;
    waiting.clear();
    bool asked = false;
    for (const DevicePtr& device : devices) {
        if (context.stop.stop_requested())
            return counts;
        // This command does not log in. Only a device already marked NotLoggedIn is skipped; every
        // other device is asked with its current handle.
        if (device->restoreState == WaitOutcome::NotLoggedIn) {
            SkipWithoutSession(context, device);
            continue;
        }
        asked = true;
        {
            // The state becomes Pending before the device joins the list, and both happen under
            // the list's lock.
            std::lock_guard guard(waiting.lock());
            device->restoreState.store(WaitOutcome::Pending);
            waiting.append(device);
        }
        context.access.rows().reportStatus(device, LoadText(ids::Restoring));
        Step(context, device, steps::Restore, vx::access::StepState::Started);
        ArmRestart(context, device);
        // The camera's answer decides; the call's own result does not.
        IP_NET_DVR_SystemControl(device->sessionHandle.load(), CommandSimpleRestore, 0, nullptr);
    }
    // Checks the whole device list, not the wait list; skipped devices are not Pending, so they
    // never hold up the wait.
    const auto allAnswered = [&] {
        std::lock_guard guard(waiting.lock());
        return std::all_of(devices.begin(), devices.end(),
                           [](const DevicePtr& d) { return d->restoreState.load() != WaitOutcome::Pending; });
    };
    // No camera was asked (none had a session): none restarts, so nothing is waited for.
    if (asked && (!WaitFor(allAnswered, SimpleRestoreAnswerWaitMs, AnswerPollMs, context.stop) ||
                  !vx::platform::Sleep(SimpleRestoreRestartMs, context.stop)))
        return counts;
    // Every device is reported from its restoreState. Only Done succeeds, Failed carries -1, and a
    // skipped or unanswered device fails without an answer.
    for (const DevicePtr& device : devices)
        Report(context, device, device->restoreState == WaitOutcome::Done, ids::RestoreSucceeded, ids::RestoreFailed,
               counts, steps::Restore, WaitAnswer(device->restoreState.load()));
    return counts;
}

CommandCounts RunFullRestore(const MaintenanceContext& context, const std::vector<DevicePtr>& devices,
                             int expectedResults)
{
    CommandCounts counts;
    vx::access::EnsureLoggedIn(context.access, devices, context.stop);
    vx::access::DeviceList& waiting = context.lists.restoreWait;
    waiting.clear();
    for (const DevicePtr& device : devices) {
        if (context.stop.stop_requested())
            return counts;
        if (!LoggedIn(*device)) {
            // NotLoggedIn makes this device's final report a failure without an answer.
            device->restoreState.store(WaitOutcome::NotLoggedIn);
            SkipWithoutSession(context, device);
            continue;
        }
        context.access.rows().reportStatus(device, LoadText(ids::Restoring));
        Step(context, device, steps::Restore, vx::access::StepState::Started);
        const int handle = device->sessionHandle.load();
        ArmRestart(context, device);
        // A refused restore is failed with its code at once and its row shows the failure text;
        // the device does not join the wait.
        if (const int restored = IP_NET_DVR_RestoreConfig(handle); restored != 0) {
            device->restoreState.store(WaitOutcome::Failed);
            context.outcomes.fail(device, steps::Restore, restored);
            context.access.rows().reportStatus(device, LoadText(ids::RestoreFailed));
            continue;
        }
        // The reboot's result is not checked; the search decides whether the camera came back.
        IP_NET_DVR_RebootDVR(handle);
        waiting.append(device);
    }
    // A stop here returns before the search is started.
    if (!vx::platform::Sleep(FullRestoreFirstPauseMs, context.stop))
        return counts;
    IP_NET_DVR_StartSearchIPC();
    RestoreSearch search(context, expectedResults);
    // The settle pause is part of `completed`, so a stop during it skips the wait but still
    // reaches the search's stop below.
    const bool completed = vx::platform::Sleep(FullRestoreSearchSettleMs, context.stop) && [&] {
        // The restore search looks at the results every 1.5 s while the wait polls every second.
        uint32_t lastPass = vx::platform::GetTickCount() - FullRestoreSearchPassMs;
        return WaitFor([&] { return AllAnswered(waiting, &DeviceRecord::restoreState); }, FullRestoreAnswerWaitMs,
                       AnswerPollMs / 2, context.stop, [&] {
                           const uint32_t now = vx::platform::GetTickCount();
                           if (now - lastPass >= FullRestoreSearchPassMs) {
                               lastPass = now;
                               search.pass();
                           }
                       });
    }();
    // The search is stopped whether the wait completed or was stopped.
    IP_NET_DVR_StopSearchIPC();
    if (!completed)
        return counts;
    // Reported as in the simple restore; a device whose restore request was refused is reported
    // here again as a failure with -1.
    for (const DevicePtr& device : devices)
        Report(context, device, device->restoreState == WaitOutcome::Done, ids::RestoreSucceeded, ids::RestoreFailed,
               counts, steps::Restore, WaitAnswer(device->restoreState.load()));
    // The closing pause's result is ignored, as in the other commands.
    vx::platform::Sleep(FullRestoreLastPauseMs, context.stop);
    return counts;
}

} // namespace vx::batch
