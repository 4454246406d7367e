#include "core/ToolCore.h"

#include "batch/BatchEvents.h"
#include "batch/BatchSummary.h"
#include "discovery/TickedDevices.h"
#include "firmware/upgrade/UpgradeEvents.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

namespace vx::core {
namespace {

constexpr int FirstSearchPollMs = 200;

} // namespace

ToolCore::ToolCore(vx::access::WindowPort& port, vx::access::WindowState& state,
                   const std::filesystem::path& settingsDirectory, QObject* parent)
    : QObject(parent)
    , m_settingsFile(settingsDirectory)
    , m_access(port, state)
    , m_discovery(m_access)
    , m_batchLists(m_access)
    , m_configRun(m_access, m_discovery.table(), m_settingsFile.settings())
    , m_batch(m_access, m_discovery.table(), m_batchLists)
    , m_imageTest(m_access)
    , m_addressAssignment(m_access, m_discovery, m_settingsFile)
    , m_upgrade(m_access, m_discovery, m_addressAssignment)
{
    // The first search is settled when its logins are done (the command controls come back)
    // and the version requests they queued have been answered or given up.
    connect(&m_firstSearchWatch, &QTimer::timeout, this, [this] {
        const vx::access::WindowState& s = m_access.state();
        if (s.busy.load() == 0 && s.searchLogin.load() == 0 && m_access.versionQueue().size() == 0)
            settleFirstSearch();
    });
}

ToolCore::~ToolCore() { stop(); }

int ToolCore::start()
{
    m_batch.start();
    const int started = m_access.start();
    m_upgrade.start();
    return started;
}

void ToolCore::executeConfig()
{
    vx::access::WindowPort& port = m_access.port();
    const QString title = vx::res::LoadText(vx::ids::AppTitle);
    // Only an empty list asks for a selection; rows of which none is ticked start nothing,
    // silently, and a selection that lost every device to an address conflict says so.
    if (table().RowCount() == 0) {
        port.prompts().showMessage(vx::res::LoadText(vx::ids::SelectDeviceFirst), title);
        m_access.FinishCommand();
        return;
    }
    const bool anyTicked = vx::discovery::TickedRowCount(table()) > 0;
    const vx::discovery::TickedSelection chosen =
        anyTicked ? vx::discovery::CollectTickedSelection(table(), m_access.working(), m_access.rows(),
                                                          vx::discovery::OnvifRowText::Leave)
                  : vx::discovery::TickedSelection{};
    // The ticked ONVIF devices get the sections ONVIF carries (config/OnvifSections).
    if (chosen.devices.empty() && chosen.unsupported.empty()) {
        if (anyTicked)
            port.prompts().showMessage(vx::res::LoadText(vx::ids::CfgConflictRefused), title);
        m_configRun.start({}, chosen.conflicted); // announces the skipped devices' outcomes
        m_access.FinishCommand();
        return;
    }
    m_configRun.start(chosen.devices, chosen.conflicted, chosen.unsupported);
}

bool ToolCore::handleNotification(const vx::access::WindowNotification& notification)
{
    if (notification.code() == vx::config::MsgRunFinished) {
        // The last workers' address updates may still be queued behind this notification.
        m_discovery.ApplyPendingRowUpdates();
        const std::optional<vx::config::ConfigRun::RunCounts> ended = m_configRun.workerFinished();
        if (ended && ended->failed > 0)
            vx::batch::ShowBatchSummary(m_access.port().prompts(), vx::ids::ConfigSummary, ended->succeeded,
                                        ended->failed);
        return true;
    }
    if (notification.code() == vx::upgrade::MsgUpgradeFinished) {
        m_upgrade.upgradeFinished();
        return true;
    }
    if (notification.code() == vx::batch::MsgAddressChangeFinished) {
        m_addressAssignment.addressChangeFinished();
        return true;
    }
    if (const auto* counts = dynamic_cast<const vx::access::CountsNotification*>(&notification))
        return m_batch.commandFinished(notification.code(), counts->successes(), counts->failures());
    return false;
}

bool ToolCore::startFirstSearch()
{
    if (m_stopped)
        return false;
    if (!m_discovery.startFirstSearch()) {
        settleFirstSearch();
        return false;
    }
    m_firstSearchWatch.start(FirstSearchPollMs);
    return true;
}

void ToolCore::settleFirstSearch()
{
    m_firstSearchWatch.stop();
    if (m_firstSearchSettled)
        return;
    m_firstSearchSettled = true;
    emit firstSearchSettled();
}

void ToolCore::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    m_addressAssignment.stop();
    m_discovery.abandonSearch();
    m_batch.stop();
    m_configRun.requestStop();
    // The upgrade's watchers call the SDK: they are joined before it ends.
    m_upgrade.stop();
    m_access.shutdown();
    m_configRun.join();
    // The SDK has closed every session already; this lets the records go and resets the list.
    m_discovery.ClearTable();
    settleFirstSearch();
}

} // namespace vx::core
