#include "config/ConfigRun.h"

#include "access/AccessHandlers.h"
#include "access/DeviceAccess.h"
#include "config/ConfigWorker.h"
#include "config/ReplyFlags.h"
#include "discovery/DeviceTable.h"
#include "platform/CodePage.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "settings/ConfigSettings.h"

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
                                 if (const DevicePtr device = m_devices.findByHandle(handle))
                                     device->replyFlags[flag].store(reply.refused ? ReplyFlagState::Refused
                                                                                  : ReplyFlagState::Accepted);
                                 return true;
                             });
    }
    access.addCommandFinishedHook([this] { m_devices.clear(); });
    access.addForgetRecordsHook([this] { m_devices.clear(); });
}

ConfigRun::~ConfigRun()
{
    requestStop();
    join();
}

int ConfigRun::start(const std::vector<DevicePtr>& devices)
{
    for (const DevicePtr& device : m_workerDevices)
        if (device->done.load() != 1)
            return -1;
    join();
    m_workerDevices = devices;
    m_runBlock = std::make_shared<const vx::settings::ConfigSettings>(m_block);
    m_access.state().addressUpdateCount.store(0);
    m_devices.clear();
    for (const DevicePtr& device : devices) {
        device->done.store(0);
        m_devices.append(device);
    }
    for (const DevicePtr& device : devices) {
        m_workers.emplace_back([this, device, block = m_runBlock](std::stop_token stop) {
            const RunContext run{m_access, *block, stop};
            ApplyConfigToDevice(run, device);
        });
    }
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

void ConfigRun::workerFinished()
{
    for (const DevicePtr& device : m_devices.snapshot())
        if (device->done.load() != 1)
            return;
    m_access.FinishCommand();
    if (m_access.state().addressUpdateCount.load() <= 1)
        return;
    const std::string fixedAddress(vx::platform::FieldText(m_block.lan.IPAddress));
    for (int row = 0; row < m_table.RowCount(); ++row) {
        const DevicePtr device = m_table.RowDevice(row);
        if (device && RecordText(*device, device->ipAddress) == fixedAddress)
            m_table.SetCell(row, vx::access::StatusColumn, vx::res::LoadText(ids::IpConflict));
    }
}

} // namespace vx::config
