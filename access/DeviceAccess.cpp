#include "access/DeviceAccess.h"

#include "access/AnsiText.h"
#include "access/BatchLogin.h"
#include "access/DeviceEvents.h"
#include "access/EventMessages.h"
#include "access/LoginThread.h"
#include "access/UpgradeEvents.h"
#include "access/VersionWatcher.h"
#include "device/DeviceRecord.h"
#include "platform/Clock.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "sdk/netsdk/NetSdk.h"

#include <QMetaObject>

#include <new>

namespace vx::access {
namespace {

constexpr uint32_t SyncLoginWaitMs = 1500;

template <typename T>
std::shared_ptr<T> NewShared()
{
    try {
        return std::make_shared<T>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

DeviceAccess::DeviceAccess(WindowPort& port, WindowState& state)
    : m_port(port)
    , m_state(state)
    , m_eventThread("event thread",
                    [this](const vx::platform::ThreadMessage& message, std::stop_token stop) {
                        handleEventMessage(message, stop);
                    })
    , m_loginThread(std::make_unique<LoginThread>(*this))
    , m_versionWatcher(std::make_unique<VersionWatcher>(*this))
{
    m_rows.setTarget(port.eventTarget());
}

DeviceAccess::~DeviceAccess()
{
    stopThreads();
    shutdownSdk();
}

int DeviceAccess::start()
{
    const int init = IP_NET_DVR_Init();
    m_sdkStarted = true;
    m_loginEvent.reset();
    IP_NET_DVR_SetStatusEventCallBack(&OnStatusEvent, this);
    IP_NET_DVR_SetAUXResponseCallBack(&OnReply, this);
    m_eventThread.start();
    m_loginThread->start();
    m_versionWatcher->start();
    return init;
}

void DeviceAccess::stopThreads(std::chrono::milliseconds wallTimeout)
{
    m_stop.request_stop();
    m_eventThread.stop(wallTimeout);
    m_loginThread->stop();
    m_versionWatcher->stop();
}

void DeviceAccess::shutdownSdk()
{
    if (!m_sdkStarted)
        return;
    m_sdkStarted = false;
    IP_NET_DVR_SetStatusEventCallBack(nullptr, nullptr);
    IP_NET_DVR_SetAUXResponseCallBack(nullptr, nullptr);
    // Ends the SDK's threads: no callback runs on this object afterwards.
    IP_NET_DVR_Cleanup();
}

int DeviceAccess::QueueLogin(DeviceRecord* device)
{
    if (!device)
        return -1;
    LoginRequestPtr request = NewShared<LoginRequest>();
    if (!request) {
        m_rows.reportStatus(device, res::LoadText(ids::LoginMemoryFailed));
        return -2;
    }
    request->device = device;
    const int stage = device->stage.load();
    request->timeoutMs = stage == 3 ? LoginRequest::RebootTimeoutMs : LoginRequest::NormalTimeoutMs;
    m_loginQueue.add(std::move(request), stage == 4);
    return 0;
}

int DeviceAccess::QueueVersionRequest(DeviceRecord* device, VersionKind kind)
{
    if (!device)
        return -1;
    VersionRequestPtr request = NewShared<VersionRequest>();
    if (!request) {
        if (kind != VersionKind::AfterSearch)
            m_rows.reportStatus(device, res::LoadText(ids::ReadingVersion));
        device->result.store(2);
        m_rows.reportStatus(device, res::LoadText(ids::MemoryFailed));
        return -2;
    }
    request->device = device;
    request->kind = kind;
    m_versionQueue.add(std::move(request));
    return 0;
}

int DeviceAccess::SyncLogin(DeviceRecord* device)
{
    if (!device)
        return -2;
    if (device->sessionHandle.load() >= 1 && device->loginState.load() == 1)
        return 0;
    const std::string address = RecordText(*device, device->ipAddress);
    const std::string user = RecordText(*device, device->userName);
    const std::string password = RecordText(*device, device->password);
    const int handle = IP_NET_DVR_Login(address.c_str(), static_cast<unsigned short>(device->port & 0xFFFF),
                                        user.c_str(), password.c_str(), nullptr);
    if (handle < 1)
        return -2;
    device->sessionHandle.store(handle);
    // The login event is signalled by every login outcome; only this handle's own outcome
    // (kept by the status callback for handles without a queued request) decides.
    const uint32_t start = vx::platform::GetTickCount();
    for (;;) {
        const uint32_t waited = vx::platform::GetTickCount() - start;
        if (waited >= SyncLoginWaitMs || !m_loginEvent.wait(SyncLoginWaitMs - waited, stopToken()))
            break;
        int outcome = 0;
        {
            std::lock_guard guard(m_loginQueue.lock());
            outcome = m_loginQueue.takeEarlyOutcomeLocked(handle);
        }
        if (outcome > 0) {
            device->loginState.store(1);
            return 0;
        }
        if (outcome < 0)
            break;
    }
    IP_NET_DVR_Logout(handle);
    device->sessionHandle.store(0);
    device->loginState.store(0);
    return -1;
}

int DeviceAccess::Logout(DeviceRecord* device)
{
    if (!device)
        return -1;
    IP_NET_DVR_Logout(device->sessionHandle.load());
    device->sessionHandle.store(0);
    device->loginState.store(0);
    return 0;
}

void DeviceAccess::BeginCommand()
{
    m_port.setCommandControlsEnabled(false);
    m_state.busy.store(1);
}

void DeviceAccess::FinishCommand()
{
    const auto finish = [this] {
        m_port.setCommandControlsEnabled(true);
        m_state.busy.store(0);
        m_lists.configRun.clear();
    };
    QObject* target = m_port.eventTarget();
    if (target)
        QMetaObject::invokeMethod(target, finish, Qt::QueuedConnection);
    else
        finish();
}

bool DeviceAccess::postToEventThread(uint32_t code, uintptr_t word, intptr_t value)
{
    return m_eventThread.post(code, word, value);
}

void DeviceAccess::forgetTableRecords()
{
    m_lists.forgetTableRecords();
    m_loginQueue.clear();
    m_versionQueue.clear();
    m_postedLogins.clear();
    m_postedVersions.clear();
}

void DeviceAccess::handleEventMessage(const vx::platform::ThreadMessage& message, std::stop_token stop)
{
    UpgradeEvents* upgrade = m_upgrade.load();
    switch (message.code) {
    case MsgSearchFinished:
        EnsureLoggedIn(*this, stop);
        if (stop.stop_requested())
            return;
        IP_NET_DVR_StopSearchIPC();
        FinishCommand();
        break;
    case MsgLoginFinished:
        if (LoginRequestPtr request = takeLoginRequest(message.wParam); request && upgrade)
            upgrade->onLoginFinished(request);
        break;
    case MsgVersionDone: {
        VersionRequestPtr request = takeVersionRequest(message.wParam);
        if (!request)
            break;
        DeviceRecord* device = request->device;
        if (request->state.load() == VersionRequest::Answered) {
            SetStatusText(*device, FromAnsi(vx::platform::FieldText(request->version)).toStdU16String());
            if (request->kind == VersionKind::AfterSearch) {
                SetRecordText(*device, device->currentVersion, vx::platform::FieldText(request->version));
                m_rows.postRowUpdate(device, CurrentVersionColumn);
            } else if (upgrade) {
                upgrade->onVersionAnswered(request);
            }
        } else {
            const int stage = device->stage.load();
            if ((stage == 2 || stage == 3) && upgrade)
                upgrade->onVersionTimedOut(request);
            m_rows.reportStatus(device, res::LoadText(ids::VersionReadFailed));
        }
        break;
    }
    case MsgSubmitFinished:
    case MsgUploadComplete:
    case MsgUploadFailed:
    case MsgFileAccepted:
    case MsgFileRefused:
    case MsgStartUpgradeDevice:
        if (upgrade)
            upgrade->onUpgradeMessage(message);
        break;
    case MsgQueueLogin:
        QueueLogin(reinterpret_cast<DeviceRecord*>(message.wParam));
        break;
    default:
        break;
    }
}

} // namespace vx::access
