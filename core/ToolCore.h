#pragma once
// The composition root of the tool's core: it owns the settings file, the access layer, device
// discovery (with the device table) and each subsystem's engine, hands every subsystem the
// references it needs, and starts and stops the threads in the order of the main window's
// opening and closing. Widgets-free: the main window and the headless front ends drive it
// through the window port.
//
//   opening:  start()            the command worker, then the SDK, its callbacks, the event
//                                and login threads and the version watcher
//             startFirstSearch() adapters and the first search; firstSearchSettled() once its
//                                logins and version reads are over
//   closing:  stop()             the search timer and the command worker stop, the SDK ends
//                                (closing every session, ending a login that still waits), the
//                                threads are joined and the table lets its records go
//
// Thread: created, driven and stopped on the UI thread.

#include "access/DeviceAccess.h"
#include "batch/AddressAssignment.h"
#include "batch/BatchEngine.h"
#include "batch/BatchWaitLists.h"
#include "config/ConfigRun.h"
#include "discovery/DiscoveryCore.h"
#include "firmware/upgrade/UpgradeEngine.h"
#include "settings/SettingsFile.h"
#include "video/ImageTestDevices.h"

#include <QObject>
#include <QTimer>

#include <filesystem>

namespace vx::core {

class ToolCore final : public QObject {
    Q_OBJECT
public:
    // `settingsDirectory` holds "config.dat".
    ToolCore(vx::access::WindowPort& port, vx::access::WindowState& state,
             const std::filesystem::path& settingsDirectory, QObject* parent = nullptr);
    ~ToolCore() override;

    int start();
    // False when there is no adapter (no search runs; firstSearchSettled() follows at once).
    bool startFirstSearch();
    void stop();

    // "执行修改": sends the ticked sections of the settings block to the ticked devices, one
    // worker per device; the run ends through RunFinishedEvent (UI thread).
    void executeConfig();

    // A subsystem's notification that reached the window (UI thread); false when none took it.
    bool handleNotification(const vx::access::WindowNotification& notification);

    vx::settings::SettingsFile& settingsFile() { return m_settingsFile; }
    vx::access::DeviceAccess& access() { return m_access; }
    vx::discovery::DiscoveryCore& discovery() { return m_discovery; }
    vx::discovery::DeviceTable& table() { return m_discovery.table(); }
    vx::batch::BatchEngine& batch() { return m_batch; }
    vx::config::ConfigRun& configRun() { return m_configRun; }
    vx::video::ImageTestDevices& imageTest() { return m_imageTest; }
    vx::batch::AddressAssignment& addressAssignment() { return m_addressAssignment; }
    vx::upgrade::UpgradeEngine& upgrade() { return m_upgrade; }

signals:
    // The first search and the logins that follow it are done (or no search could start).
    void firstSearchSettled();

private:
    void settleFirstSearch();

    vx::settings::SettingsFile m_settingsFile;
    vx::access::DeviceAccess m_access;
    vx::discovery::DiscoveryCore m_discovery;
    vx::batch::BatchWaitLists m_batchLists;
    vx::config::ConfigRun m_configRun;
    vx::batch::BatchEngine m_batch;
    vx::video::ImageTestDevices m_imageTest;
    vx::batch::AddressAssignment m_addressAssignment;
    vx::upgrade::UpgradeEngine m_upgrade;
    QTimer m_firstSearchWatch;
    bool m_firstSearchSettled = false;
    bool m_stopped = false;
};

} // namespace vx::core
