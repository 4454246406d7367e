#pragma once
// The tool's side of the SDK boundary: the network SDK's start and end, the two callbacks,
// the login queue with its thread, the version-request queue with its watcher, the event
// thread, and the lists that refer to device records. It is created with the main window's
// port and state and lives as long as the window.
//
// Threads it runs: the event thread (messages of EventMessages.h), the login thread and the
// version watcher. The SDK calls OnStatusEvent and OnReply on its own threads. Every wait is
// bounded and ends early when stop() is requested.

#include "access/DeviceRefList.h"
#include "access/InFlight.h"
#include "access/LoginQueue.h"
#include "access/RowUpdatePoster.h"
#include "access/VersionQueue.h"
#include "access/WindowPort.h"
#include "access/WindowState.h"
#include "platform/AutoResetEvent.h"
#include "platform/MessageThread.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stop_token>

struct DeviceRecord;

namespace vx::access {

class LoginThread;
class UpgradeEvents;
class VersionWatcher;

class DeviceAccess final {
public:
    DeviceAccess(WindowPort& port, WindowState& state);
    ~DeviceAccess();
    DeviceAccess(const DeviceAccess&) = delete;
    DeviceAccess& operator=(const DeviceAccess&) = delete;

    // IP_NET_DVR_Init, the login event, the callbacks, then the event thread, the login
    // thread and the version watcher. Returns the SDK's init result (0 when it started).
    int start();
    // Stops the three threads (cooperatively, each join bounded by `wallTimeout`).
    void stopThreads(std::chrono::milliseconds wallTimeout = std::chrono::seconds(2));
    // Unregisters the callbacks and ends the SDK (after the sessions were logged out).
    void shutdownSdk();
    bool stopping() const { return m_stop.stop_requested(); }
    std::stop_token stopToken() const { return m_stop.get_token(); }

    // Logins and versions. Return 0, -1 (no device) or -2 (out of memory).
    int QueueLogin(DeviceRecord* device);
    int QueueVersionRequest(DeviceRecord* device, VersionKind kind);
    // Direct login for the live view: 0 logged in, -1 no outcome in 1500 ms (or a failed
    // outcome), -2 refused by the SDK.
    int SyncLogin(DeviceRecord* device);
    // 0, or -1 for no device.
    int Logout(DeviceRecord* device);

    // Command controls. BeginCommand runs on the UI thread; FinishCommand may be called from
    // any thread and is carried out on the UI thread.
    void BeginCommand();
    void FinishCommand();

    // Posts a message to the event thread; false when it is not running.
    bool postToEventThread(uint32_t code, uintptr_t word = 0, intptr_t value = 0);
    uintptr_t parkLoginRequest(LoginRequestPtr request) { return m_postedLogins.park(std::move(request)); }
    uintptr_t parkVersionRequest(VersionRequestPtr request) { return m_postedVersions.park(std::move(request)); }
    LoginRequestPtr takeLoginRequest(uintptr_t key) { return m_postedLogins.take(key); }
    VersionRequestPtr takeVersionRequest(uintptr_t key) { return m_postedVersions.take(key); }

    void setUpgradeEvents(UpgradeEvents* handler) { m_upgrade.store(handler); }
    UpgradeEvents* upgradeEvents() const { return m_upgrade.load(); }

    // Drops every reference to the device table's records: the lists of DeviceLists (not the
    // image-test list), the login and version queues and the requests waiting in messages.
    // Part of ClearTable, which frees the records afterwards.
    void forgetTableRecords();

    WindowPort& port() { return m_port; }
    WindowState& state() { return m_state; }
    DeviceLists& lists() { return m_lists; }
    LoginQueue& loginQueue() { return m_loginQueue; }
    VersionQueue& versionQueue() { return m_versionQueue; }
    const RowUpdatePoster& rows() const { return m_rows; }
    vx::platform::AutoResetEvent& loginEvent() { return m_loginEvent; }

private:
    void handleEventMessage(const vx::platform::ThreadMessage& message, std::stop_token stop);

    WindowPort& m_port;
    WindowState& m_state;
    DeviceLists m_lists;
    LoginQueue m_loginQueue;
    VersionQueue m_versionQueue;
    RowUpdatePoster m_rows;
    vx::platform::AutoResetEvent m_loginEvent{"EVENT_LOGIN_STATUS"};
    InFlight<LoginRequest> m_postedLogins;
    InFlight<VersionRequest> m_postedVersions;
    std::atomic<UpgradeEvents*> m_upgrade{nullptr};
    std::stop_source m_stop;
    bool m_sdkStarted = false;

    vx::platform::MessageThread m_eventThread;
    std::unique_ptr<LoginThread> m_loginThread;
    std::unique_ptr<VersionWatcher> m_versionWatcher;
};

} // namespace vx::access
