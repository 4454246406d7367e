#include "access/LoginThread.h"

#include "access/DeviceAccess.h"
#include "access/DeviceEvents.h"
#include "access/EventMessages.h"
#include "device/DeviceRecord.h"
#include "platform/Clock.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "sdk/netsdk/NetSdk.h"

namespace vx::access {
namespace {

bool InUpgradeStage(const DeviceRecord& device)
{
    const int stage = device.stage.load();
    return stage >= 1 && stage <= 3;
}

// A tick never 0, so that 0 can mean "not yet".
uint32_t NowNonZero()
{
    const uint32_t now = vx::platform::GetTickCount();
    return now ? now : 1;
}

} // namespace

LoginThread::LoginThread(DeviceAccess& access) : m_access(access) {}

LoginThread::~LoginThread() { stop(); }

void LoginThread::start()
{
    if (!m_thread.joinable())
        m_thread = std::jthread([this](std::stop_token stop) { run(stop); });
}

void LoginThread::stop()
{
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}

void LoginThread::run(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        if (m_access.loginQueue().size() == 0) {
            vx::platform::Sleep(IdlePauseMs, stop);
            continue;
        }
        pass(stop);
        vx::platform::Sleep(PassPauseMs, stop);
    }
}

void LoginThread::finish(const LoginRequestPtr& request, int loginState, bool storeHandle)
{
    DeviceRecord* device = request->device;
    if (!m_access.loginQueue().remove(request))
        return;
    if (storeHandle)
        device->sessionHandle.store(request->handle.load());
    device->loginState.store(loginState);
    if (InUpgradeStage(*device))
        m_access.postToEventThread(MsgLoginFinished, m_access.parkLoginRequest(request));
}

void LoginThread::attempt(const LoginRequestPtr& request)
{
    DeviceRecord* device = request->device;
    const std::string address = RecordText(*device, device->ipAddress);
    const std::string user = RecordText(*device, device->userName);
    const std::string password = RecordText(*device, device->password);
    const auto port = static_cast<unsigned short>(device->port & 0xFFFF);
    const int handle = IP_NET_DVR_Login(address.c_str(), port, user.c_str(), password.c_str(), nullptr);
    {
        LoginQueue& queue = m_access.loginQueue();
        std::lock_guard guard(queue.lock());
        request->handle.store(handle);
        if (handle > 0)
            if (const int early = queue.takeEarlyOutcomeLocked(handle))
                ApplyLoginOutcomeLocked(m_access, request, handle, early);
    }
    if (handle > 0)
        IP_NET_DVR_SetAutoReconnect(handle, 1);
}

void LoginThread::pass(std::stop_token stop)
{
    for (const LoginRequestPtr& request : m_access.loginQueue().snapshot()) {
        if (stop.stop_requested())
            return;
        DeviceRecord* device = request->device;
        const int handle = request->handle.load();
        const int outcome = request->outcome.load();
        if (handle > 0 && outcome != 0) {
            finish(request, outcome > 0 ? 1 : -1, true);
            continue;
        }
        const uint32_t now = NowNonZero();
        if (request->start == 0)
            request->start = now;
        if (now - request->start > static_cast<uint32_t>(request->timeoutMs)) {
            // The SDK's logout waits for running callbacks, which take the queue lock: call it
            // without holding that lock.
            if (!m_access.loginQueue().remove(request))
                continue;
            if (handle > 0) {
                IP_NET_DVR_Logout(handle);
                // A success that raced with the timeout may have stored the handle already.
                int stored = handle;
                device->sessionHandle.compare_exchange_strong(stored, 0);
            }
            device->loginState.store(-1);
            if (InUpgradeStage(*device))
                m_access.postToEventThread(MsgLoginFinished, m_access.parkLoginRequest(request));
            continue;
        }
        const bool restarting = device->stage.load() == 3;
        if (outcome == 0 && handle <= 0) {
            if (!restarting) {
                attempt(request);
            } else if (now - request->start >= RebootFirstAttemptMs) {
                request->retryStart = now;
                attempt(request);
            }
        }
        if (restarting && request->retryStart != 0) {
            const uint32_t seconds = (NowNonZero() - request->retryStart) / 1000;
            const QString text = QStringLiteral("%1 %2(s)").arg(res::LoadText(ids::RebootingTryLogin)).arg(seconds);
            m_access.rows().reportStatus(device, text);
        }
    }
}

} // namespace vx::access
