#pragma once
// Device discovery: the device table, the adapters, the search and the modify-IP map, on the
// access layer it is given. The composition root (core/ToolCore) creates it; tests and
// benchmarks may run it alone with a HeadlessWindowPort. How the window drives it:
// docs/architecture-core.md.
//
// Thread: created, driven and stopped on the UI thread.

#include "access/DeviceAccess.h"
#include "access/WindowEvents.h"
#include "discovery/AdapterList.h"
#include "discovery/DeviceSearch.h"
#include "discovery/DeviceTable.h"
#include "discovery/ModifyIpMap.h"
#include "discovery/SeenAddresses.h"

#include <QObject>


namespace vx::discovery {

class DiscoveryCore final : public QObject {
    Q_OBJECT
public:
    DiscoveryCore(vx::access::DeviceAccess& access, QObject* parent = nullptr);
    ~DiscoveryCore() override;

    // Enumerate the adapters; with at least one, fill the adapter choices and start the first
    // search. False when there is no adapter.
    bool startFirstSearch();
    // Stops the search timer (closing).
    void abandonSearch() { m_search.abandon(); }

    void setSearchTimeSeconds(int seconds) { m_search.setSearchTimeSeconds(seconds); }

    // The search button (1002) and the start-up search; the timer is owned by the search.
    void StartDeviceSearch() { m_search.StartDeviceSearch(); }
    void StartupSearch() { m_search.StartupSearch(); }

    // Removes the pending row updates, empties the lists and queues that refer to records,
    // logs out every session and lets the table's records go (a record still held by a thread
    // lives until that thread lets go), deletes the rows and resets the ticked count and the
    // total and ticked labels. With Sessions::Keep no session is logged out.
    void ClearTable(DeviceTable::Sessions sessions = DeviceTable::Sessions::LogOut);
    // Re-reads the adapters (also used by the address dialog when it opens).
    void EnumerateAdapters();

    // Applies a row update (message 2126) to the table; an update for a record that is no
    // longer in the table is ignored.
    void ApplyRowUpdate(const vx::access::RowUpdate& update);
    // Applies every row update still queued, at once: for a decision that needs the table as
    // the workers left it (the end of a configuration run counts the changed addresses).
    void ApplyPendingRowUpdates();

    DeviceTable& table() { return m_table; }
    AdapterList& adapters() { return m_adapters; }
    ModifyIpMap& modifyIpMap() { return m_modifyIp; }
    // Every address the searches since the last device search started saw, and what the
    // address assignment handed out since.
    SeenAddresses& seenAddresses() { return m_seen; }
    DeviceSearch& search() { return m_search; }

private:
    vx::access::DeviceAccess& m_access;
    DeviceTable m_table;
    AdapterList m_adapters;
    ModifyIpMap m_modifyIp;
    SeenAddresses m_seen;
    DeviceSearch m_search;
};

} // namespace vx::discovery
