/*
 * Connects the device table, adapter list, seen addresses and device search to the access layer,
 * and routes table clears and row updates through it. The search gets a hook back into ClearTable
 * here, so a clear started by the search also discards pending updates and resets the window's
 * counts. Row updates from worker threads are applied by record identity, so an update for a
 * record already cleared is dropped.
 */
#include "discovery/DiscoveryCore.h"

#include "access/AnsiText.h"
#include "access/RowUpdatePoster.h"
#include "device/DeviceRecord.h"
#include "platform/NetworkEnvironment.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

namespace vx::discovery {

DiscoveryCore::DiscoveryCore(vx::access::DeviceAccess& access, QObject* parent)
    : QObject(parent)
    , m_access(access)
    , m_search(m_table, m_adapters, m_seen, m_access, [this] { ClearTable(); })
{
}

// Stops the timer before the members it uses are destroyed.
DiscoveryCore::~DiscoveryCore() { m_search.abandon(); }

void DiscoveryCore::EnumerateAdapters()
{
    if (const auto source = vx::platform::CurrentNetworkSource())
        m_adapters.EnumerateAdapters(*source);
}

bool DiscoveryCore::startFirstSearch()
{
    EnumerateAdapters();
    // Without an adapter, no choices are set and no search starts.
    if (m_adapters.empty())
        return false;
    QStringList items{vx::res::LoadText(ids::AllAdapters)};
    for (const std::string& item : m_adapters.adapterItems())
        items << vx::access::FromAnsi(item);
    m_access.port().setAdapterChoices(items);
    m_search.StartupSearch();
    return true;
}

void DiscoveryCore::ClearTable(DeviceTable::Sessions sessions)
{
    // Runs first, so the queue no longer refers to the records about to be released.
    m_access.rows().discardPending();
    m_access.forgetTableRecords();
    m_table.ClearTable(sessions);
    m_access.port().setTickedCount(0);
    m_access.port().showTotalCount(0);
}

void DiscoveryCore::ApplyRowUpdate(const vx::access::RowUpdate& update)
{
    const int row = m_table.RowOf(update.device().get());
    if (row < 0)
        return;
    if (update.column() == vx::access::AddressColumn) {
        // An address change rebuilds the link text and is counted for the end-of-run tally.
        m_table.SetCell(row, 0, update.text(), QStringLiteral("http://") + update.text());
        m_access.state().addressUpdateCount.fetch_add(1);
    } else {
        m_table.SetCell(row, update.column(), update.text());
    }
}

void DiscoveryCore::ApplyPendingRowUpdates()
{
    // A slice no queue takes: the whole queue in one go (the maximum would overflow the clock).
    constexpr std::chrono::hours wholeQueue{1};
    m_access.rows().drain([this](const vx::access::RowUpdate& update) { ApplyRowUpdate(update); }, wholeQueue);
}

} // namespace vx::discovery
