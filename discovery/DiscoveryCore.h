#pragma once
// The headless core of the tool: the device table, the adapters, the search, the modify-IP
// map and the access layer (SDK, callbacks, login queue, event thread, version watcher). The
// main window creates it when it opens and stops it when it closes; tests and benchmarks run
// it with a HeadlessWindowPort. How the window drives it: docs/architecture-core.md.
//
// Thread: created, driven and stopped on the UI thread.

#include "access/DeviceAccess.h"
#include "access/WindowEvents.h"
#include "discovery/AdapterList.h"
#include "discovery/DeviceSearch.h"
#include "discovery/DeviceTable.h"
#include "discovery/ModifyIpMap.h"

#include <QObject>

#include <chrono>

namespace vx::discovery {

class DiscoveryCore final : public QObject {
    Q_OBJECT
public:
    DiscoveryCore(vx::access::WindowPort& port, vx::access::WindowState& state, QObject* parent = nullptr);
    ~DiscoveryCore() override;

    // Opening, step 5: the SDK with its callbacks and the login event, then the event thread,
    // the login thread and the version watcher. Returns the SDK's init result.
    int start();
    // Opening, steps 6 and 7: enumerate the adapters; with at least one, fill the adapter
    // choices and start the first search. False when there is no adapter.
    bool startFirstSearch();
    // Closing, steps 2 and 3 and the SDK's end: the search timer and the threads stop (each
    // join bounded), every session is logged out and every record freed, the SDK ends.
    void stop(std::chrono::milliseconds threadWallTimeout = std::chrono::seconds(2));

    void setSearchTimeSeconds(int seconds) { m_search.setSearchTimeSeconds(seconds); }

    // The search button (1002) and the start-up search; the timer is owned by the search.
    void StartDeviceSearch() { m_search.StartDeviceSearch(); }
    void StartupSearch() { m_search.StartupSearch(); }

    // Removes the pending row updates, empties the lists and queues that refer to records,
    // logs out and frees every record, deletes the rows and resets the ticked count and the
    // total and ticked labels.
    void ClearTable();
    // Re-reads the adapters (also used by the address dialog when it opens).
    void EnumerateAdapters();

    // Applies a row update (message 2126) to the table; an update for a record that is no
    // longer in the table is ignored.
    void ApplyRowUpdate(const vx::access::RowUpdate& update);

    DeviceTable& table() { return m_table; }
    AdapterList& adapters() { return m_adapters; }
    ModifyIpMap& modifyIpMap() { return m_modifyIp; }
    DeviceSearch& search() { return m_search; }
    vx::access::DeviceAccess& access() { return m_access; }

private:
    vx::access::WindowPort& m_port;
    vx::access::WindowState& m_state;
    DeviceTable m_table;
    AdapterList m_adapters;
    ModifyIpMap m_modifyIp;
    vx::access::DeviceAccess m_access;
    DeviceSearch m_search;
    bool m_stopped = false;
};

} // namespace vx::discovery
