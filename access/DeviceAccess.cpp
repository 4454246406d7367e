/*
 * Owns the SDK connection and the access layer's threads, and routes the SDK's callbacks into the
 * registered handlers. The constructor wires the event thread to the message router and the
 * version watcher to VersionWatcherPass, then registers the access handlers. start initializes the
 * SDK, installs both callbacks with this object as user pointer, and starts the event thread, the
 * login service and the watcher. shutdown requests stop and cleans up the SDK before stopping the
 * threads. Commands bracket their work with BeginCommand and FinishCommand, and the latter runs
 * the registered finished hooks.
 */
#include "access/DeviceAccess.h"

#include "access/AccessHandlers.h"
#include "access/AnsiText.h"
#include "access/VersionWatcher.h"
#include "platform/Clock.h"
#include "platform/QueuedCall.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "sdk/netsdk/NetSdk.h"

#include <QMetaObject>

#include <new>

namespace vx::access {
namespace {

template <typename T>
std::shared_ptr<T> NewShared()
{
    // An allocation failure becomes a null pointer instead of an exception, so callers can report
    // a memory failure on the row.
    try {
        return std::make_shared<T>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The SDK's callbacks: they only dispatch.
int OnStatusEvent(int handle, int event, long, void* user)
{
    // Without a user pointer there is no DeviceAccess to dispatch to, so the event is dropped; the
    // SDK always gets 0 back.
    if (user)
        DispatchStatusEvent(*static_cast<DeviceAccess*>(user), handle, event);
    return 0;
}

int OnReply(int handle, int replyCode, const char* text, void* user)
{
    if (user)
        DispatchReply(*static_cast<DeviceAccess*>(user), handle, replyCode, text);
    return 0;
}

} // namespace

DeviceAccess::DeviceAccess(WindowPort& port, WindowState& state)
    : m_port(port)
    , m_state(state)
    , m_eventThread("event thread",
                    [this](const vx::platform::ThreadMessage& message, std::stop_token stop) {
                        // The message's code picks the handler registered in m_messages, such as
                        // the search-finished or version-done handler; the stop token is passed on
                        // so a long handler can end early.
                        m_messages.dispatch(static_cast<int>(message.code), message, stop);
                    })
    , m_versionWatcher("version watcher", [this](std::stop_token) { return VersionWatcherPass(*this); })
{
    // Handlers are registered here, before start can install the SDK callbacks.
    m_rows.setTarget(port.eventTarget());
    RegisterAccessHandlers(*this);
}

DeviceAccess::~DeviceAccess() { shutdown(); }

int DeviceAccess::start()
{
    const int init = IP_NET_DVR_Init();
    // Set whatever IP_NET_DVR_Init returned, so shutdownSdk still clears the callbacks and cleans
    // up; the init result only goes back to the caller.
    m_sdkStarted = true;
    IP_NET_DVR_SetStatusEventCallBack(&OnStatusEvent, this);
    IP_NET_DVR_SetAUXResponseCallBack(&OnReply, this);
    m_eventThread.start();
    m_logins.start();
    m_versionWatcher.start();
    return init;
}

void DeviceAccess::shutdown()
{
    // Stop is requested on the shared token and the login service first so waiting loops end, then
    // the SDK is cleaned up so no callback reaches threads being stopped, and only then are the
    // threads stopped.
    m_stop.request_stop();
    m_logins.requestStop();
    shutdownSdk();
    m_eventThread.stop();
    m_logins.stop();
    m_versionWatcher.stop();
}

void DeviceAccess::shutdownSdk()
{
    // A second call, such as the destructor's after an explicit shutdown, does nothing.
    if (!m_sdkStarted)
        return;
    m_sdkStarted = false;
    IP_NET_DVR_SetStatusEventCallBack(nullptr, nullptr);
    IP_NET_DVR_SetAUXResponseCallBack(nullptr, nullptr);
    // Ends the SDK's threads: no callback runs on this object afterwards.
    IP_NET_DVR_Cleanup();
}

void DeviceAccess::versionPass() { VersionWatcherPass(*this); }

LoginRequestPtr DeviceAccess::LogInRow(const DevicePtr& device)
{
    if (!device)
        return nullptr;
    // A device restarting after an upgrade gets the reboot timeout; every other device gets the
    // normal one.
    const uint32_t timeoutMs = device->stage.load() == DeviceStage::UpgradeRestarting ? LoginRequest::RebootTimeoutMs
                                                                                      : LoginRequest::NormalTimeoutMs;
    return m_logins.login(device, LoginKind::Table, timeoutMs,
                          [this](const LoginRequestPtr& request) { RowLoginSettled(*this, request); });
}

int DeviceAccess::QueueLogin(const DevicePtr& device)
{
    if (!device)
        return -1;
    // Returns -1 for a null device, -2 when the login could not be queued (shown on the row as a
    // memory failure), and 0 otherwise.
    if (!LogInRow(device)) {
        m_rows.reportStatus(device, res::LoadText(ids::LoginMemoryFailed));
        return -2;
    }
    return 0;
}

int DeviceAccess::QueueVersionRequest(const DevicePtr& device, VersionKind kind)
{
    if (!device)
        return -1;
    VersionRequestPtr request = NewShared<VersionRequest>();
    if (!request) {
        // A search's request reports only the memory failure; any other request first shows the
        // reading-version text, then the failed result and the memory-failure text.
        if (kind != VersionKind::AfterSearch)
            m_rows.reportStatus(device, res::LoadText(ids::ReadingVersion));
        device->result.store(CommandResult::Failure);
        m_rows.reportStatus(device, res::LoadText(ids::MemoryFailed));
        return -2;
    }
    request->device = device;
    request->kind = kind;
    m_versionQueue.add(std::move(request));
    return 0;
}

int DeviceAccess::Logout(const DevicePtr& device)
{
    if (!device)
        return -1;
    // The record is cleared to no session afterwards, so EnsureLoggedIn queues the device for
    // login again.
    IP_NET_DVR_Logout(device->sessionHandle.load());
    device->sessionHandle.store(0);
    device->loginState.store(LoginState::None);
    return 0;
}

void DeviceAccess::BeginCommand()
{
    m_port.setCommandControlsEnabled(false);
    m_state.busy.store(1);
}

void DeviceAccess::FinishCommand()
{
    // The hooks run from a copy taken under the lock, so a hook may add another hook without
    // deadlocking. With an event target the whole step runs queued on that target's thread;
    // otherwise it runs right here.
    const auto finish = [this] {
        m_port.setCommandControlsEnabled(true);
        m_state.busy.store(0);
        std::vector<std::function<void()>> hooks;
        {
            std::lock_guard guard(m_hookLock);
            hooks = m_finishedHooks;
        }
        for (const auto& hook : hooks)
            hook();
    };
    QObject* target = m_port.eventTarget();
    if (target)
        vx::platform::InvokeQueued(target, finish);
    else
        finish();
}

void DeviceAccess::addCommandFinishedHook(std::function<void()> hook)
{
    std::lock_guard guard(m_hookLock);
    m_finishedHooks.push_back(std::move(hook));
}

void DeviceAccess::addForgetRecordsHook(std::function<void()> hook)
{
    std::lock_guard guard(m_hookLock);
    m_forgetHooks.push_back(std::move(hook));
}

bool DeviceAccess::postToEventThread(uint32_t code, std::any object, uintptr_t word)
{
    // The word travels as the first parameter and the second is always 0.
    return m_eventThread.post(code, word, 0, std::move(object));
}

void DeviceAccess::forgetTableRecords()
{
    // Working records, table logins and queued version requests are dropped before the forget
    // hooks run from a copy; a cancelled login's RowLoginSettled returns early.
    m_working.clear();
    m_logins.cancelTableLogins();
    m_versionQueue.clear();
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard guard(m_hookLock);
        hooks = m_forgetHooks;
    }
    for (const auto& hook : hooks)
        hook();
}

} // namespace vx::access
