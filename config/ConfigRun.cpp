/*
 * Applies a configuration block to cameras on worker threads and detects the run's end. start
 * gives one thread to each plain camera and one thread to all ONVIF cameras together. Each thread
 * shares the same copy of the block and the same outcome ledger. Reply handlers set per-device
 * flags as answers arrive. workerFinished runs on each notification, marks fixed-address
 * conflicts, and reports the counts once every worker device is done.
 */
#include "config/ConfigRun.h"

#include "access/AccessHandlers.h"
#include "access/DeviceAccess.h"
#include "config/ConfigWorker.h"
#include "config/OnvifSections.h"
#include "config/ReplyFlags.h"
#include "discovery/DeviceTable.h"
#include "platform/CodePage.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "settings/ConfigSettings.h"

#include <algorithm>

namespace vx::config {

ConfigRun::ConfigRun(vx::access::DeviceAccess& access, vx::discovery::DeviceTable& table,
                     const vx::settings::ConfigSettings& block)
    : m_access(access)
    , m_table(table)
    , m_block(block)
{
    // A reply to a section's document sets the section's flag of the run device.
    for (int flag = 0; flag < static_cast<int>(ReplyFlag::Count); ++flag) {
        access.replies().add(ReplyFlagCommand(static_cast<ReplyFlag>(flag)),
                             [this, flag](int handle, const vx::access::ReplyCommand& reply, const char*) {
                                 // Only devices of the current run are found here. A reply for any
                                 // other handle, or one arriving after workerFinished cleared the
                                 // list, changes nothing.
                                 if (const DevicePtr device = m_devices.findByHandle(handle))
                                     device->replyFlags[flag].store(reply.refused ? ReplyFlagState::Refused
                                                                                  : ReplyFlagState::Accepted);
                                 return true;
                             });
    }
    access.addForgetRecordsHook([this] { m_devices.clear(); });
}

ConfigRun::~ConfigRun()
{
    // The threads capture this object, so they are stopped and joined before its members go away.
    requestStop();
    join();
}

bool ConfigRun::running() const
{
    // The run counts as running until its end is announced. After that, it runs while any worker
    // device has not reached done == 1.
    if (!m_announced)
        return true;
    for (const DevicePtr& device : m_workerDevices)
        if (device->done.load() != 1)
            return true;
    return false;
}

int ConfigRun::start(const std::vector<DevicePtr>& devices, const std::vector<DevicePtr>& conflicted,
                     const std::vector<DevicePtr>& onvif)
{
    if (running())
        return -1;
    join();
    // Conflicted cameras get no thread and appear in the ledger only, as skipped. Example: 3
    // plain, 1 conflicted and 2 ONVIF cameras give a ledger of 6, 5 worker devices and 4 threads.
    m_workerDevices = devices;
    m_workerDevices.insert(m_workerDevices.end(), onvif.begin(), onvif.end());
    std::vector<DevicePtr> all = devices;
    all.insert(all.end(), conflicted.begin(), conflicted.end());
    all.insert(all.end(), onvif.begin(), onvif.end());
    m_outcomes = std::make_shared<vx::access::OutcomeLedger>(vx::access::CommandKind::ConfigRun, all);
    for (const DevicePtr& device : conflicted)
        m_outcomes->skip(device, vx::access::OutcomeReason::Conflict);
    m_announced = false;
    // With no worker device no thread starts, so the end is announced here and workerFinished
    // later returns empty counts.
    if (m_workerDevices.empty()) {
        m_announced = true;
        vx::access::PostCommandEnded(m_access.port(), *m_outcomes);
    }
    // Copying the block keeps later changes to m_block from reaching threads that are already
    // running.
    m_runBlock = std::make_shared<const vx::settings::ConfigSettings>(m_block);
    // Reset so that workerFinished's conflict test counts only this run's address updates.
    m_access.state().addressUpdateCount.store(0);
    m_devices.clear();
    for (const DevicePtr& device : m_workerDevices) {
        device->done.store(0);
        m_devices.append(device);
    }
    for (const DevicePtr& device : devices) {
        m_workers.emplace_back([this, device, block = m_runBlock, outcomes = m_outcomes](std::stop_token stop) {
            const RunContext run{m_access, *block, stop};
            ApplyConfigToDevice(run, device, *outcomes);
        });
    }
    if (!onvif.empty())
        m_workers.emplace_back([this, onvif, block = m_runBlock, outcomes = m_outcomes](std::stop_token stop) {
            const RunContext run{m_access, *block, stop};
            ApplyConfigToOnvifDevices(run, onvif, *outcomes);
        });
    return static_cast<int>(m_workers.size());
}

void ConfigRun::requestStop()
{
    for (std::jthread& worker : m_workers)
        worker.request_stop();
}

void ConfigRun::join()
{
    for (std::jthread& worker : m_workers)
        if (worker.joinable())
            worker.join();
    m_workers.clear();
}

std::optional<ConfigRun::RunCounts> ConfigRun::workerFinished()
{
    // Marked at every notification, not only at the run's end: the rows of the devices that
    // already took the address show the conflict while the others still work.
    if (m_access.state().addressUpdateCount.load() > 1)
        markFixedAddressConflict();
    for (const DevicePtr& device : m_devices.snapshot())
        if (device->done.load() != 1)
            return std::nullopt;
    // Cleared first, so any later notification passes the loop above at once and meets the
    // once-only check.
    m_devices.clear();
    // Another command that took the controls during the run keeps them until its own end.
    if (m_access.state().busy.load() == 0)
        m_access.FinishCommand();
    // The run's end is announced and counted once: a later notification finds nothing.
    if (m_announced || !m_outcomes)
        return RunCounts{};
    m_announced = true;
    vx::access::PostCommandEnded(m_access.port(), *m_outcomes);
    RunCounts counts;
    // Only worker devices are counted, so conflicted cameras appear in neither count.
    for (const vx::access::CommandOutcome& outcome : m_outcomes->outcomes())
        if (std::find(m_workerDevices.begin(), m_workerDevices.end(), outcome.device) != m_workerDevices.end())
            ++(outcome.succeeded() ? counts.succeeded : counts.failed);
    return counts;
}

void ConfigRun::markFixedAddressConflict()
{
    // Runs once more than one address update has been counted. Each row whose address text equals
    // the block's fixed LAN address is flagged, and its status cell gets the conflict text.
    const std::string fixedAddress(vx::platform::FieldText(m_block.lan.IPAddress));
    for (int row = 0; row < m_table.RowCount(); ++row) {
        const DevicePtr device = m_table.RowDevice(row);
        if (device && RecordText(*device, device->ipAddress) == fixedAddress) {
            device->ipConflict.store(1);
            m_table.SetCell(row, vx::access::StatusColumn, vx::res::LoadText(ids::IpConflict));
        }
    }
}

} // namespace vx::config
