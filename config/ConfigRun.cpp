#include "config/ConfigRun.h"

#include "access/AccessHandlers.h"
#include "access/DeviceAccess.h"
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
    // A run device's login outcome (its worker logs in itself); the access layer's own
    // handling of the event follows.
    const auto loginOutcome = [this](LoginState state) {
        return [this, state](int handle) {
            if (const DevicePtr device = m_devices.findByHandle(handle))
                device->loginState.store(state);
            return false;
        };
    };
    access.statusEvents().add(vx::access::EventLoginSucceeded, loginOutcome(LoginState::LoggedIn));
    for (const int event : vx::access::LoginFailureEvents)
        access.statusEvents().add(event, loginOutcome(LoginState::Failed));
    access.addCommandFinishedHook([this] { m_devices.clear(); });
    access.addForgetRecordsHook([this] { m_devices.clear(); });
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
