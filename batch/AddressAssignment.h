#pragma once
// Address assignment: the address change of the ticked devices ("执行修改" next to "设定IP")
// with its verification by a fresh search, the two all-network switches, and the temporary
// re-addressing that the one-key firmware upgrade performs before the upgrade and undoes after
// it. Every change goes to an SDK camera through IP_NET_DVR_ModifyIPCEx on the search record
// (no login).
//
// ONVIF devices take part in the address change's walk like the SDK's cameras (the same plan,
// the same taken addresses, texts and outcomes): their change goes through their device
// service (OnvifAddressChange.h), and their verification is the ONVIF search that runs beside
// the SDK's during the verification passes: the device found again by its endpoint reference
// or MAC, with the address, prefix and gateway its device service reads now. A walk that
// rebooted an ONVIF device gives the verification the restart verifier's limit before the
// time-out question, since the device is away for its restart. The all-network switches and
// the upgrade's re-addressing leave ONVIF devices alone.
//
// Taken addresses: an address is handed out only when no search answer since the last device
// search held it (recorders and decoders included), it is none of the PC's adapter addresses,
// gateways or local host address, and this tool has not handed it out since
// (discovery::SeenAddresses). A camera's own verification proves where it is: the search that
// follows a change compares each changed camera's address, mask and gateway (the all-network
// switches: the all-network byte) with what was sent, and the record and row then say where the
// camera really is.
//
// Threads: the UI thread, and the address thread for the calls that wait for a camera. The
// devices are walked one per timer step with the prescribed pause between two steps, and every
// other pause is a single-shot timer; a camera's change (IP_NET_DVR_ModifyIPCEx, up to 2 s for
// a camera that never answers, and the logout before it) is made on the address thread, and
// the walk goes on when its result is back on the UI thread. So the event loop never waits for
// a camera. The command controls stay disabled while a walk or a verification runs. stop()
// cancels every timer and the search and waits for a change under way (bounded by the SDK's
// wait) (the window closes); its result is then dropped.
//
// Every interval below is nominal; the timers run it through the clock's time scale.

#include "access/CommandOutcome.h"
#include "batch/NetworkReadBack.h"
#include "batch/OnvifAddressChange.h"
#include "device/DeviceRecord.h"
#include "discovery/OnvifSearch.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vx::access {
class DeviceAccess;
class DeviceList;
} // namespace vx::access
namespace vx::discovery {
class DiscoveryCore;
}
namespace vx::settings {
class SettingsFile;
}

namespace vx::batch {

// Step names of the address commands' outcomes.
namespace steps {
using vx::access::steps::Modify;
using vx::access::steps::NoFreeAddress;
inline constexpr std::string_view VerifyAddress = "verify";
} // namespace steps

// Where the address change would move a device: empty `address` when no free address is left
// for it (the walk would end there).
struct PlannedAddress {
    DevicePtr device;
    std::string address, mask, gateway;
};

// One device of a firmware upgrade, as the upgrade reports it when it has finished.
struct UpgradedDevice {
    DevicePtr device;
    int upgradeResult = 0;      // 1 when the upgrade succeeded
    bool fromDirectory = false; // upgraded by the directory upgrade
};

class AddressAssignment final : public QObject {
    Q_OBJECT
public:
    static constexpr int ModifyGapMs = 400;        // between two devices' changes
    static constexpr int SearchDelayMs = 3000;     // after the last change, before the search
    static constexpr int PassMs = 4000;            // verification passes of the address change
    static constexpr int TimeoutMs = 15000;        // without a complete result: the question
    static constexpr int ExtendedPassMs = 1500;    // passes after "keep waiting"
    static constexpr int FinishDelayMs = 1500;     // after the silent end, before FinishCommand
    static constexpr int AllNetworkSettleMs = 1000; // after the all-network switches
    // A switched camera not yet found when the settle time ends is looked for once more, one
    // search period later.
    static constexpr int AllNetworkReadBackExtraMs = 1000;
    static constexpr int UpgradeVerifyDelayMs = 4000;
    static constexpr int UpgradePassMs = 2000;
    static constexpr int RestoreSettleMs = 300;

    enum class Phase { None, BeforeUpgrade, AfterUpgrade };

    AddressAssignment(vx::access::DeviceAccess& access, vx::discovery::DiscoveryCore& discovery,
                      vx::settings::SettingsFile& settingsFile, QObject* parent = nullptr);
    ~AddressAssignment() override;

    // The button "执行修改" next to "设定IP".
    void ChangeAddresses();
    // What "执行修改" would hand out to the ticked devices now, in the walk's order, by the very
    // rules of the walk (taken addresses, the settings' mode and start address), without
    // sending anything or moving the settings' start address.
    std::vector<PlannedAddress> PlanAddresses();
    // The window received the address-change-finished notification: repaint, then the
    // controls come back 1500 ms later.
    void addressChangeFinished();
    // "开启全网通" (true) and "关闭全网通" (false).
    void SetAllNetwork(bool enabled);

    // 1 when the device's address lies in a subnet of the adapter holding the search address.
    int OnAdapterSubnet(const DeviceRecord& device) const;

    // Before a one-key upgrade: every ticked device outside the adapter's subnets (or in an
    // address conflict) gets an address on it; `startUpgrade` runs once they were verified, or
    // at once when no device needed one.
    void ReaddressForUpgrade(const std::string& adapterAddress, std::function<void()> startUpgrade);
    // After the upgrade: the devices re-addressed before it that were upgraded get their old
    // addresses back; then the controls come back.
    void RestoreAddressesAfterUpgrade(const std::vector<UpgradedDevice>& upgraded);

    // Cancels every timer and the search; nothing further runs (the window closes).
    void stop();

    // A walk, a pause or a verification of this object is under way.
    bool active() const { return m_active; }
    Phase phase() const { return m_phase; }
    size_t savedCount() const { return m_saved.size(); }

signals:
    // The device list should be repainted.
    void repaintRequested();

private:
    struct SavedRecord {
        DevicePtr device;
        SearchRecord before;
    };
    struct Walk {
        size_t count = 0;
        int gapMs = 0;
        std::function<bool(size_t)> step;
        std::function<void()> then;
    };
    struct PassOutcome {
        int successes = 0;
        int failures = 0;
        size_t hits = 0;
        size_t walkedAnswers = 0; // cameras of the walk among the answers
    };
    // A change the camera accepted, waiting for the verification to find the camera.
    struct SentChange {
        DevicePtr device;
        SentNetwork sent;
        bool answered = false; // a verification pass found the camera
        bool onvif = false;    // an ONVIF device: the ONVIF search finds it, not the SDK's
        bool agreed = false;   // ONVIF: its answer equalled what was sent (judged once)
    };
    // A switched camera whose all-network byte the read-back search still looks for.
    struct AllNetworkCheck {
        DevicePtr device;
        bool enabled = false;
        bool answered = false;
    };

    // Runs `next` once, `nominalMs` from now (0: at the next turn of the event loop).
    void after(int nominalMs, std::function<void()> next);
    // Runs step(0..count-1), one per timer step, `gapMs` apart; a step returning false ends the
    // walk early. `then` follows the last step's gap (at once after an early end).
    void walk(size_t count, int gapMs, std::function<bool(size_t)> step, std::function<void()> then);
    void walkFrom(size_t index);
    void startPasses(int nominalMs, void (AddressAssignment::*pass)());
    void startSearch();
    void stopSearch();
    // Gives the controls back; the address change and the all-network switches announce their
    // outcomes first (a device without a verdict failed at `m_undecidedStep`).
    void finishCommand();
    // The device's step event, while an address command with outcomes runs.
    void step(const DevicePtr& device, std::string_view name, vx::access::StepState state);
    // Starts the outcomes of an address command over the ticked rows' devices.
    void beginOutcomes(vx::access::CommandKind kind, std::string_view undecidedStep);
    // The settings file is written once a walk has ended, not after every device: a write
    // (with its flush to disk) per camera would stall the window again and again.
    void saveChangedSettings();
    // The mask and gateway a device gets with `address`: the settings' own (modes 1 and 2), or
    // its mask kept and the local network's ".1" as gateway (mode 0).
    PlannedAddress planFor(const DevicePtr& device, const std::string& address) const;

    std::vector<int> tickedRows() const;
    // Enters the rows' addresses and the PC's own into the taken addresses (a command starts).
    void markKnownAddressesTaken();
    bool addressTaken(std::string_view address) const;
    void showStatus(int row, const QString& text);
    // Sends the record's network fields to its camera on the address thread (after logging its
    // session out when `logOut`); `then` gets the result (0: the camera took them) on the UI
    // thread, and the walk goes on after it. Only from a walk's step.
    void sendThen(const DevicePtr& device, bool logOut, std::function<void(int)> then);
    // The same for an ONVIF device's change through its device service.
    void sendOnvifThen(const DevicePtr& device, const OnvifNetworkTarget& target,
                       std::function<void(const OnvifAddressChange&)> then);
    // Runs `work` on the address thread; `then` gets its result on the UI thread.
    void dispatch(std::function<int(std::stop_token)> work, std::function<void(int)> then);
    void sendReturned(uint64_t walkId, int result, const std::function<void(int)>& then);
    // The change the record now holds is on its way: the verification looks for it.
    void addMapEntry(const DevicePtr& device, const std::string& oldAddress, const std::string& newAddress,
                     int row);
    void removeMapEntry(const DeviceRecord& device);
    // The key of a device's change in m_sent: the serial number, or for an ONVIF device its
    // endpoint reference (a device whose identity could not be read has no serial number).
    static std::string ChangeKey(const DeviceRecord& device);
    // The ONVIF search of the verification, when ONVIF devices were changed.
    void startOnvifReadBack();
    // Judges the ONVIF devices the read-back search found since the last pass and adds every
    // ONVIF verdict so far to `outcome`; starts the search again while devices are missing.
    void checkOnvifResults(PassOutcome& outcome, bool searchAgain = true);
    bool onvifChangesAnswered() const;
    // Before the time-out question (nominal ms).
    uint32_t timeoutMs() const;
    void clearMapEntries();
    // The elapsed time since the search start is past the time-out: the question. Returns
    // true when the pass must end here.
    bool handleTimeout(void (AddressAssignment::*pass)(), void (AddressAssignment::*giveUp)());
    // Reads every answer of the verification search: each address enters the taken addresses,
    // and each changed camera found is compared with what it was sent.
    PassOutcome checkSearchResults(int count);
    // One changed camera's answer: the record and row take the found network; true when it
    // equals what was sent (with the read-back off: when the address does).
    bool judgeAnswer(SentChange& change, const SearchRecord& answer);
    // The verification ends without having found these changed cameras: their read-back went
    // unanswered.
    void markUnanswered();

    // Address change.
    void ModifyAddresses(std::function<void()> then);
    bool modifyDevice(int row);
    void VerifyAddressChanges();
    void giveUpChange();
    // All-network switches.
    void switchAllNetwork(int row, bool enabled);
    // After the switches: searches during the settle time and compares each switched camera's
    // all-network byte with what was asked.
    void readAllNetworkBack();
    // Reads the search; with `last` every camera still not found is unanswered. True when no
    // camera is left to look for (the command has ended).
    bool checkAllNetwork(bool last);
    // Upgrade re-addressing.
    bool readdressDevice(int row);
    void startUpgradeVerification();
    void upgradePass();
    void giveUpUpgradeVerification();
    void restoreDevice(const SavedRecord& saved);
    void endRestore();

    vx::access::DeviceAccess& m_access;
    vx::discovery::DiscoveryCore& m_discovery;
    vx::settings::SettingsFile& m_settingsFile;

    QTimer m_stepTimer;
    std::function<void()> m_next;
    Walk m_walk;
    uint64_t m_walkId = 0;    // a new walk or a stop makes the results still on the way stale
    size_t m_walkIndex = 0;   // the step whose change is on the address thread
    bool m_sending = false;
    // The address thread: one per change, so a stop can let the change under way finish (the
    // record already holds what was sent) without starting another.
    std::jthread m_addressThread;
    // The ONVIF side of the verification search.
    vx::discovery::OnvifSearch m_onvifReadBack;
    bool m_onvifRebooted = false; // the walk rebooted an ONVIF device
    QTimer m_passTimer;
    void (AddressAssignment::*m_pass)() = nullptr;

    bool m_active = false;
    bool m_stopped = false;
    bool m_searching = false;
    bool m_settingsChanged = false;
    // The running command reads its changes back (DeviceAccess::readBackOn at its start).
    bool m_readBack = true;
    uint32_t m_searchStart = 0;
    int m_expectedCount = 0;
    std::string m_localHost;
    std::string m_adapterAddress;
    std::vector<int> m_rows;
    // The serial numbers of the cameras the address change walks: the verification waits for
    // each of them to answer (or for its time-out question), and for no other camera.
    std::unordered_set<std::string> m_walkSerials;
    Phase m_phase = Phase::None;
    std::vector<SavedRecord> m_saved;
    std::vector<SavedRecord> m_restoring;
    std::function<void()> m_startUpgrade;
    // The changes on their way, by serial number (with the modify-IP map's entries).
    std::unordered_map<std::string, SentChange> m_sent;
    std::vector<AllNetworkCheck> m_allNetworkChecks;
    // The running address change's or all-network switch's outcomes (UI thread).
    std::unique_ptr<vx::access::OutcomeLedger> m_outcomes;
    std::string_view m_undecidedStep;
};

} // namespace vx::batch
