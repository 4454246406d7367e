#pragma once
// The tool's side of the SDK boundary: the network SDK's start and end, the two callbacks,
// the login service (LoginService.h), the version-request queue with its watcher, the event
// thread, the working list, and the routers through which subsystems receive replies, status
// events and event-thread messages. It is created with the main window's port and state and
// lives as long as the window.
//
// Threads it runs: the event thread, the login service's threads and the version watcher. The
// SDK calls the two callbacks on its own threads; they only dispatch through the routers. Every wait is
// interruptible by the stop request, and every thread is joined (platform/PollingThread.h).
//
// Records: every queue, list and message here holds its records shared (DevicePtr), so the
// device table may let a record go at any time (ClearTable) without a thread losing it.

#include "access/DeviceList.h"
#include "access/LoginService.h"
#include "access/ReadBack.h"
#include "access/ReplyDocuments.h"
#include "access/Router.h"
#include "access/RowUpdatePoster.h"
#include "access/VersionQueue.h"
#include "access/WindowPort.h"
#include "access/WindowState.h"
#include "platform/AutoResetEvent.h"
#include "platform/MessageThread.h"
#include "platform/PollingThread.h"

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

namespace vx::access {

// Reply codes: (session handle, command and refusal, reply text). Keyed by the command code.
using ReplyRouter = Router<int, const ReplyCommand&, const char*>;
// Status events: (session handle). Keyed by the event code.
using StatusEventRouter = Router<int>;
// Event-thread messages, keyed by the message code.
using MessageRouter = Router<const vx::platform::ThreadMessage&, std::stop_token>;

class DeviceAccess final {
public:
    DeviceAccess(WindowPort& port, WindowState& state);
    ~DeviceAccess();
    DeviceAccess(const DeviceAccess&) = delete;
    DeviceAccess& operator=(const DeviceAccess&) = delete;

    // IP_NET_DVR_Init, the callbacks, then the event thread, the login service's threads and
    // the version watcher. Returns the SDK's init result (0 when it started).
    int start();
    // Closing: requests the stop of the three threads, unregisters the callbacks, ends the SDK
    // (its sessions close, and a login still waiting for an unreachable camera returns at
    // once), then joins the threads. Nothing waits out a camera's time-outs.
    void shutdown();
    bool stopping() const { return m_stop.stop_requested(); }
    std::stop_token stopToken() const { return m_stop.get_token(); }

    // A row's login through the login service (LoginKind::Table; 8 s, 180 s for a restarting
    // device): its outcome goes into the record and the row, with the reads after a success
    // (AccessHandlers.h). Null without a device or memory.
    LoginRequestPtr LogInRow(const DevicePtr& device);
    // Logins and versions. Return 0, -1 (no device) or -2 (out of memory).
    int QueueLogin(const DevicePtr& device);
    int QueueVersionRequest(const DevicePtr& device, VersionKind kind);
    // 0, or -1 for no device.
    int Logout(const DevicePtr& device);

    // Command controls. BeginCommand runs on the UI thread; FinishCommand may be called from
    // any thread and is carried out on the UI thread, after the row updates posted before it.
    void BeginCommand();
    void FinishCommand();
    // Runs on the UI thread at every FinishCommand (a subsystem empties its run list, say).
    void addCommandFinishedHook(std::function<void()> hook);
    // Runs when the device table lets its records go (ClearTable): a subsystem empties the
    // lists that refer to them. The records stay valid for whoever still holds them.
    void addForgetRecordsHook(std::function<void()> hook);

    // Posts a message to the event thread; false when it is not running (the message and its
    // object are then dropped).
    bool postToEventThread(uint32_t code, std::any object = {}, uintptr_t word = 0);

    ReplyRouter& replies() { return m_replies; }
    StatusEventRouter& statusEvents() { return m_statusEvents; }
    MessageRouter& messages() { return m_messages; }

    // Empties the working list, the rows' logins, the version queue and every subsystem's lists
    // (forget hooks). Part of ClearTable.
    void forgetTableRecords();

    WindowPort& port() { return m_port; }
    WindowState& state() { return m_state; }
    // The found set of a search; a batch command copies its devices from the ticked rows.
    DeviceList& working() { return m_working; }
    LoginService& logins() { return m_logins; }
    ReadBackBox& readBacks() { return m_readBacks; }
    // Whether commands read their accepted changes back (on unless the settings say off, for
    // a user who must keep the plain timing of the commands).
    bool readBackOn() const { return m_readBackOn.load(); }
    void setReadBack(bool on) { m_readBackOn.store(on); }
    VersionQueue& versionQueue() { return m_versionQueue; }
    const RowUpdatePoster& rows() const { return m_rows; }

    // One pass of the version watcher (tests drive it directly).
    void versionPass();

private:
    void shutdownSdk();

    WindowPort& m_port;
    WindowState& m_state;
    DeviceList m_working;
    LoginService m_logins;
    ReadBackBox m_readBacks;
    std::atomic<bool> m_readBackOn{true};
    VersionQueue m_versionQueue;
    RowUpdatePoster m_rows;
    ReplyRouter m_replies;
    StatusEventRouter m_statusEvents;
    MessageRouter m_messages;
    std::mutex m_hookLock;
    std::vector<std::function<void()>> m_finishedHooks;
    std::vector<std::function<void()>> m_forgetHooks;
    std::stop_source m_stop;
    bool m_sdkStarted = false;

    vx::platform::MessageThread m_eventThread;
    vx::platform::PollingThread m_versionWatcher;
};

} // namespace vx::access
