/*
 * Runs the ONVIF part of a run's file upgrade. start() enters the devices as pending and starts
 * the run thread. run() either fails every device at once because of the file, or reads the file's
 * named version once and lets up to Concurrency workers take devices from a shared counter; each
 * worker calls UpgradeOnvifDevice with callbacks that post steps, texts and versions to the
 * device's row. end() turns a result into a ledger entry, a final step event, a row text and the
 * device's atomic result, which allDecided reads under the device list's lock.
 */
#include "firmware/upgrade/OnvifUpgrade.h"

#include "access/AnsiText.h"
#include "access/DeviceAccess.h"
#include "access/ReadBackText.h"
#include "access/RowUpdatePoster.h"
#include "firmware/upgrade/OnvifImageVersion.h"
#include "firmware/upgrade/PackageChecks.h"
#include "firmware/upgrade/UpgradeRows.h"
#include "firmware/upgrade/UpgradeSteps.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <algorithm>
#include <atomic>

namespace vx::upgrade {
namespace {

using vx::access::OutcomeLedger;
using vx::res::LoadText;

// Why no ONVIF device of the run gets the file, decided once: 0 when it goes out.
uint32_t FileRefusal(PackageChecks& checks, const std::string& file)
{
    const PackageLookup lookup = checks.lookup(file);
    // -2 means the path could not be stat'd or opened as a regular file; every device then fails
    // at the Submit step.
    if (lookup.code == -2)
        return ids::SubmitFailed;
    // Shorter than a package's magic (-3), or not starting with one: no package of ours.
    if (lookup.facts && lookup.facts->start != PackageStart::Other)
        return ids::OnvifPackageRefused;
    return 0;
}

} // namespace

OnvifUpgrade::OnvifUpgrade(vx::access::DeviceAccess& access, PackageChecks& checks, std::function<void()> deviceEnded)
    : m_access(access)
    , m_checks(checks)
    , m_deviceEnded(std::move(deviceEnded))
{
}

OnvifUpgrade::~OnvifUpgrade() { stop(); }

void OnvifUpgrade::start(std::vector<DevicePtr> devices, std::string file, std::shared_ptr<OutcomeLedger> outcomes)
{
    // The last run's devices all had their results: its thread is ending, if not gone.
    if (m_thread.joinable())
        m_thread.join();
    m_devices.clear();
    const vx::access::RowUpdatePoster& rows = m_access.rows();
    for (const DevicePtr& device : devices) {
        // Each result goes back to pending before the device enters the list, so allDecided stays
        // false until end() stores a result.
        ResetUpgradeResult(device, rows);
        m_devices.append(device);
    }
    // With no devices no thread starts and allDecided is true over the empty list.
    if (devices.empty())
        return;
    // The thread owns the devices, the file name and the ledger; the jthread hands its own stop
    // token to run().
    m_thread = std::jthread([this, devices = std::move(devices), file = std::move(file),
                             outcomes = std::move(outcomes)](std::stop_token stop) mutable {
        run(std::move(devices), file, outcomes, stop);
    });
}

void OnvifUpgrade::stop()
{
    if (m_thread.joinable()) {
        // This stop reaches run() and every worker's UpgradeOnvifDevice through the same token.
        m_thread.request_stop();
        m_thread.join();
    }
}

bool OnvifUpgrade::allDecided() const
{
    std::lock_guard guard(m_devices.lock());
    const std::vector<DevicePtr>& devices = m_devices.itemsLocked();
    return std::all_of(devices.begin(), devices.end(),
                       [](const DevicePtr& d) { return d->result.load() != CommandResult::Pending; });
}

void OnvifUpgrade::run(std::vector<DevicePtr> devices, const std::string& file,
                       const std::shared_ptr<OutcomeLedger>& outcomes, std::stop_token stop)
{
    if (const uint32_t refusal = FileRefusal(m_checks, file); refusal != 0) {
        // The step that failed follows the refusal: a package of this tool fails at Package, an
        // unreadable file at Submit.
        const std::string_view step = refusal == ids::OnvifPackageRefused ? steps::Package : steps::Submit;
        for (const DevicePtr& device : devices)
            end(device, {OnvifUpgradeEnd::Failed, step, {}, LoadText(refusal)}, *outcomes);
        return;
    }
    // The named version is read once here and shared by every device's upgrade.
    const OnvifUpgradeImage image{file, ReadOnvifImageVersion(file)};
    // A few devices at a time, each upgraded whole by one worker.
    std::atomic<size_t> next{0};
    std::vector<std::jthread> workers;
    // For example, 5 devices start 5 workers and 100 devices start 32, each taking the next index
    // when it finishes one.
    for (size_t i = 0; i < std::min(Concurrency, devices.size()); ++i)
        workers.emplace_back([&] {
            // fetch_add gives each index to exactly one worker; after a stop no more are taken and
            // the untaken devices stay pending.
            for (size_t at; !stop.stop_requested() && (at = next.fetch_add(1)) < devices.size();)
                upgradeOne(devices[at], image, outcomes, stop);
        });
    // The workers capture run()'s locals by reference, so they must all be joined before run()
    // returns.
    for (std::jthread& worker : workers)
        worker.join();
}

void OnvifUpgrade::upgradeOne(const DevicePtr& device, const OnvifUpgradeImage& image,
                              const std::shared_ptr<OutcomeLedger>& outcomes, std::stop_token stop)
{
    const vx::access::RowUpdatePoster& rows = m_access.rows();
    vx::access::WindowPort& port = m_access.port();
    OnvifUpgradeProgress progress;
    // The callbacks capture locals by reference; this works because UpgradeOnvifDevice calls them
    // only on this thread and before it returns.
    progress.step = [&](std::string_view name, vx::access::StepState state) {
        vx::access::PostCommandStep(port, vx::access::CommandKind::Upgrade, device, name, state);
    };
    progress.text = [&](const QString& text) { rows.reportStatus(device, text); };
    progress.versionBefore = [&](const std::string& version) {
        SetRecordText(*device, device->currentVersion, version);
        rows.postCellText(device, vx::access::CurrentVersionColumn, QString::fromStdString(version));
    };
    progress.versionAfter = [&](const std::string& version) {
        SetRecordText(*device, device->newVersion, version);
        rows.postCellText(device, vx::access::NewVersionColumn, QString::fromStdString(version));
    };
    // The address and the credentials are copied out of the device record before the long call.
    const OnvifUpgradeTarget target{RecordText(*device, device->onvifXAddr),
                                    {RecordText(*device, device->userName), RecordText(*device, device->password)}};
    const OnvifUpgradeResult result = UpgradeOnvifDevice(target, image, m_limits, progress, stop);
    // Closing: the device keeps no verdict rather than one its device never gave.
    if (!stop.stop_requested())
        end(device, result, *outcomes);
}

void OnvifUpgrade::end(const DevicePtr& device, const OnvifUpgradeResult& result, OutcomeLedger& outcomes)
{
    const vx::access::RowUpdatePoster& rows = m_access.rows();
    switch (result.end) {
    case OnvifUpgradeEnd::Upgraded:
        // The version is read back in every case; it is recorded as a verification only when
        // read-backs are on, as for the SDK's cameras.
        if (m_access.readBackOn())
            outcomes.verified(device);
        else
            outcomes.succeed(device);
        // The final step event carries VersionCompare, since a successful run never posts that
        // step itself.
        vx::access::PostCommandStep(m_access.port(), vx::access::CommandKind::Upgrade, device, steps::VersionCompare,
                                    vx::access::StepState::Done);
        rows.reportStatus(device, LoadText(ids::UpgradeSucceeded));
        // In each case the result is stored after the ledger entry and the row text, so a device
        // is never counted as decided before they are posted.
        device->result.store(CommandResult::Success);
        break;
    case OnvifUpgradeEnd::NotSupported:
        outcomes.skip(device, vx::access::OutcomeReason::NotSupported);
        rows.reportStatus(device, LoadText(ids::AllNetworkUnsupported));
        device->result.store(CommandResult::Failure);
        break;
    case OnvifUpgradeEnd::Differs:
        outcomes.differs(device, result.step, result.attribute);
        vx::access::PostCommandStep(m_access.port(), vx::access::CommandKind::Upgrade, device, result.step,
                                    vx::access::StepState::Done);
        // The row names the attribute that differed: the serial number or the firmware version.
        rows.reportStatus(device, vx::access::ReadBackFailureText(result.attribute));
        device->result.store(CommandResult::Failure);
        break;
    case OnvifUpgradeEnd::Failed:
        outcomes.fail(device, result.step);
        vx::access::PostCommandStep(m_access.port(), vx::access::CommandKind::Upgrade, device, result.step,
                                    vx::access::StepState::Done);
        rows.reportStatus(device, result.text);
        device->result.store(CommandResult::Failure);
        break;
    }
    // Called once per ended device, always after its result is stored.
    if (m_deviceEnded)
        m_deviceEnded();
}

} // namespace vx::upgrade
