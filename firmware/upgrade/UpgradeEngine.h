#pragma once
// The firmware upgrade of the ticked cameras: "文件一键升级" (one chosen package, with the
// temporary re-addressing of cameras outside the chosen adapter's subnet) and "目录升级" (the
// best package out of a folder per camera). Each device runs the pipeline
//
//   start (2127) -> login (stage 2) -> version read (kind 2) -> submit queue (up to 11 attempts,
//   2030) -> upload progress -> upload complete (2034) -> verify wait (reply 1009: 2036/2037)
//   -> logout, stage 3 -> login after the restart -> version read (kind 3) -> restart checked
//
// and its row shows each step. The restart check (RestartCheck.h): with read-backs on, the
// identity watcher reads the device information on the new session and the camera must be the
// one upgraded (serial number, MAC) and report the version its package names; with read-backs
// off, the version after must differ from the version before. When every device has a result
// the window is notified (2129), the addresses are restored and the command ends.
//
// Threads: the UI thread starts an upgrade and ends it; the event thread runs the message
// handlers; four watchers of this class work off the submit queue (at once when a device is
// queued, then every 500 ms while a send is to be tried again), the progress
// queue (1000 ms, 300 ms while empty), the verify-wait list (1000 ms, 300 ms while empty) and
// the identity list (at once when a device is added, else 100 ms; its reads wait for the
// cameras' answers, never the event thread).
// Every queue has its own lock and holds its records shared. stop() joins the watchers.

#include "access/CommandOutcome.h"
#include "access/DeviceList.h"
#include "firmware/upgrade/FirmwareDirectory.h"
#include "firmware/upgrade/OnvifUpgrade.h"
#include "firmware/upgrade/PackageChecks.h"
#include "firmware/upgrade/SentPackageVersions.h"
#include "firmware/upgrade/UpgradeRequests.h"
#include "firmware/upgrade/UpgradeSelection.h"
#include "firmware/upgrade/UpgradeSteps.h"
#include "platform/LockedList.h"
#include "platform/PollingThread.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

namespace vx::access {
class DeviceAccess;
struct ReadAnswer;
}
namespace vx::discovery {
class DiscoveryCore;
}
namespace vx::batch {
class AddressAssignment;
}
namespace vx::platform {
struct ThreadMessage;
}

namespace vx::upgrade {


class UpgradeEngine final {
public:
    static constexpr uint32_t SubmitPeriodMs = 500;
    static constexpr uint32_t WatchPeriodMs = 1000;
    static constexpr uint32_t IdlePeriodMs = 300;
    // The identity watcher looks at its list this often: a camera that is back and logged in
    // waits for its verdict at most this long (its version read follows at once).
    static constexpr uint32_t IdentityPeriodMs = 100;
    static constexpr uint32_t VerifyLimitMs = 120000;
    static constexpr uint32_t LogoutDelayMs = 500; // after the camera accepted the package

    UpgradeEngine(vx::access::DeviceAccess& access, vx::discovery::DiscoveryCore& discovery,
                  vx::batch::AddressAssignment& addresses);
    ~UpgradeEngine();
    UpgradeEngine(const UpgradeEngine&) = delete;
    UpgradeEngine& operator=(const UpgradeEngine&) = delete;

    // The four watchers (after the access layer started); stop() joins them (before the SDK ends).
    void start();
    void stop();

    // UI thread. "文件一键升级" with the upgrade-file field's text.
    void OneKeyUpgrade(const QString& file);
    // UI thread. "目录升级" with the upgrade-directory field's text.
    void DirectoryUpgrade(const QString& folder);
    // UI thread: every ticked device enters the pipeline.
    void StartUpgrade(UpgradeMode mode);
    // UI thread, on the upgrade-finished notification: addresses back, then the command ends.
    void upgradeFinished();

    bool IsUpgradeComplete() const;
    // Submit watcher: 0 the upload started, -1 the device ends, -2/-3 try again.
    int UpgradeOne(const DevicePtr& device);

    // One pass of each watcher (tests drive them directly); each returns the pause after it.
    uint32_t submitPass();
    uint32_t progressPass();
    uint32_t verifyPass();
    // Checks the restarted cameras waiting on the identity list; `stop` ends a read's wait.
    uint32_t identityPass(std::stop_token stop);

    // The upgrade of the runs' ONVIF devices (tests shorten its waits).
    OnvifUpgrade& onvif() { return m_onvif; }

    const std::vector<FirmwareFile>& directoryFiles() const { return m_directoryFiles; }
    // Package files read since the upgrade started.
    uint64_t packageReads() const { return m_checks.inspections(); }

private:
    struct AcceptedDevice {
        DevicePtr device;
        uint32_t tick = 0;
    };

    void registerHandlers();
    // Event-thread handlers.
    void onStartDevice(const DevicePtr& device);
    bool onLoginFinished(const vx::platform::ThreadMessage& message);
    bool onVersionDone(const vx::platform::ThreadMessage& message, std::stop_token stop);
    void onSubmitFinished(const SubmitRequestPtr& request);
    void onUploadComplete(int handle);
    void onUploadFailed(int handle);
    void onFileAccepted(int handle);
    void onFileRefused(int handle);
    // SDK callback threads.
    bool onTransferEvent(int handle, uint32_t message);
    bool onUpgradeReply(int handle, bool refused);

    // The package for the device (its row text and error-shown flag set when it gets none).
    UpgradeChoice choosePackage(const DevicePtr& device);
    int sendPackage(const DevicePtr& device, const UpgradeChoice& choice);
    void queueSubmit(const DevicePtr& device);
    void endDevice(const DevicePtr& device, uint32_t textId, std::string_view step);
    // The device's result is a failure at `step`.
    void failDevice(const DevicePtr& device, std::string_view failedStep);
    // The device's step event (any thread).
    void step(const DevicePtr& device, std::string_view name, vx::access::StepState state);
    std::shared_ptr<vx::access::OutcomeLedger> ledger() const;
    void report(const DevicePtr& device, const QString& text);
    void checkCompletion();
    ProgressRequestPtr progressOf(int handle) const;
    void restartLogin(const DevicePtr& device);
    // The version after the restart is known: the success or failure of the device's upgrade.
    void judgeRestart(const DevicePtr& device, const std::string& versionAfter);
    // Read-backs on: the identity read's answer and the version against the package (identity
    // watcher).
    void concludeRestart(const DevicePtr& device, const vx::access::ReadAnswer& answer);
    void succeedDevice(const DevicePtr& device, bool verified);

    vx::access::DeviceAccess& m_access;
    vx::discovery::DiscoveryCore& m_discovery;
    vx::batch::AddressAssignment& m_addresses;

    vx::access::DeviceList m_transfer;
    vx::platform::LockedList<SubmitRequestPtr> m_submitQueue;
    vx::platform::LockedList<ProgressRequestPtr> m_progressQueue;
    vx::access::DeviceList m_verifyWait;
    vx::access::DeviceList m_identityWait;
    std::mutex m_acceptedLock;
    std::vector<AcceptedDevice> m_accepted;

    // Held while a package goes out and its submission is announced, and by the transfer
    // events: the end of a fast upload never overtakes the message that starts its watch.
    std::mutex m_submitLock;

    // The running upgrade's outcomes, replaced on the UI thread when an upgrade starts.
    mutable std::mutex m_outcomesLock;
    std::shared_ptr<vx::access::OutcomeLedger> m_outcomes;

    // The package source of the running upgrade, set on the UI thread before any device starts.
    std::mutex m_sourceLock;
    std::string m_file;
    std::vector<FirmwareFile> m_directoryFiles;
    PackageChecks m_checks;
    SentPackageVersions m_sentVersions;
    std::atomic<bool> m_finishPosted{false};
    // The run's ONVIF devices ("文件一键升级" only); its threads use m_checks.
    OnvifUpgrade m_onvif;

    vx::platform::PollingThread m_submitWatcher;
    vx::platform::PollingThread m_progressWatcher;
    vx::platform::PollingThread m_verifyWatcher;
    vx::platform::PollingThread m_identityWatcher;
};

} // namespace vx::upgrade
