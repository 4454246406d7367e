#pragma once
// The device search. It runs for the search time of the settings; the search timer restarts
// the SDK's search every search time x 100 + 1500 ms, bound to one local address at a time
// (the chosen adapter's, or with "所有网卡" each adapter's in turn: A, B, C, C, A, ...), and
// reads the new results of each period into the working list. At the first tick past the
// search time the results become rows, address conflicts are flagged and the event thread
// logs in to every new camera (message 2024).
//
// ONVIF devices are probed beside the SDK's search (OnvifSearch); those read by the search's
// end, and answering no SDK search under the same MAC or serial number, become rows with the
// SDK's cameras. One that is still being read then appears at the next search.
//
// Runs on the UI thread (the button handler and the timer). The timer is owned here and fires
// at the interval scaled by the clock's time scale.

#include "discovery/OnvifAccounts.h"
#include "discovery/OnvifSearch.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>

struct SearchRecord;

namespace vx::access {
class DeviceAccess;
}

namespace vx::discovery {

class AdapterList;
class DeviceTable;
class SeenAddresses;

// The address inside an adapter combo box item "[ address ] [ description ]": the first two
// characters dropped, cut at the first blank.
std::string AddressOfChoice(const QString& item);

// False for the search results that are not cameras: recorders, decoders and video servers
// (their type contains "NVR", "DEC", "MDEC" or "DVS").
bool IsCameraType(const SearchRecord& record);

struct SearchState {
    std::string searchAddress;  // local address the next period is bound to
    int adapterChoice = 0;      // 0 all adapters, k > 0 the k-th adapter of the combo box
    unsigned adapterCursor = 0; // next adapter when all adapters are used
    uint32_t searchStart = 0;   // tick when the search started
    int readCursor = 0;         // results of the current period already read
    int searchTimeSeconds = 5;  // from the settings, 5 to 120
};

class DeviceSearch final : public QObject {
    Q_OBJECT
public:
    static constexpr int TimerId = 1011;

    // The hook runs ClearTable of the owner (it spans the table and the access layer). Every
    // answer's address enters `seen`, which a new device search empties.
    DeviceSearch(DeviceTable& table, AdapterList& adapters, SeenAddresses& seen, vx::access::DeviceAccess& access,
                 std::function<void()> clearTable, QObject* parent = nullptr);

    void setSearchTimeSeconds(int seconds);
    // The per-device ONVIF accounts the next searches read devices with (null: the default
    // account for every device).
    void setOnvifAccounts(std::shared_ptr<const OnvifAccounts> accounts) { m_onvifAccounts = std::move(accounts); }
    // Nominal interval of the search timer in milliseconds.
    int timerIntervalMs() const;

    void StartDeviceSearch();
    void StartupSearch();
    void SearchTick();
    void ReadNewResults();
    void FinishSearch();
    // Stops the timer without finishing (the window closes).
    void abandon();

    bool running() const { return m_timer.isActive(); }
    const SearchState& state() const { return m_state; }

signals:
    // The rows are in; the logins continue on the event thread.
    void searchFinished(int rows);

private:
    void startPeriodTimer();

    DeviceTable& m_table;
    AdapterList& m_adapters;
    SeenAddresses& m_seenAddresses;
    vx::access::DeviceAccess& m_access;
    std::function<void()> m_clearTable;
    SearchState m_state;
    QTimer m_timer;
    // Serial numbers already in the working list during this search.
    std::unordered_set<std::string> m_seenSerials;
    // The MAC addresses of the SDK's answers: a device that answers both protocols is one row,
    // reached by the SDK.
    std::unordered_set<std::string> m_seenMacs;
    OnvifSearch m_onvif;
    std::shared_ptr<const OnvifAccounts> m_onvifAccounts;
    // Starts the ONVIF probe beside the SDK's search (the adapter of `searchAddress`, or any).
    void startOnvif();
    // The ONVIF devices read by the search's end that no SDK answer holds: into the working list.
    void takeOnvifDevices();
};

} // namespace vx::discovery
