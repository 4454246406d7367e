/*
 * Works off the login queue on the login thread. Each pass walks a snapshot of the queued requests
 * and handles each one in one of three ways: it finishes a request whose handle and outcome are
 * both known, it times out an expired one, or it makes a blocking IP_NET_DVR_Login attempt.
 * Finishing and timing out first remove the request from the queue and only then write the device
 * record. A request removed elsewhere is therefore left alone. Devices in an upgrade stage also
 * get a MsgLoginFinished message to the event thread carrying the request.
 */
#include "access/LoginThread.h"

#include "access/DeviceAccess.h"
#include "access/AccessHandlers.h"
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
    const DeviceStage stage = device.stage.load();
    return stage >= DeviceStage::UpgradeFirst && stage <= DeviceStage::UpgradeRestarting;
}

// A tick never 0, so that 0 can mean "not yet".
uint32_t NowNonZero()
{
    const uint32_t now = vx::platform::GetTickCount();
    return now ? now : 1;
}

// Does nothing when remove() finds the request already gone, so the record is written at most once
// per request.
void Finish(DeviceAccess& access, const LoginRequestPtr& request, LoginState loginState, bool storeHandle)
{
    const DevicePtr& device = request->device;
    if (!access.loginQueue().remove(request))
        return;
    if (storeHandle)
        device->sessionHandle.store(request->handle.load());
    device->loginState.store(loginState);
    if (InUpgradeStage(*device))
        access.postToEventThread(MsgLoginFinished, request);
}

void Attempt(DeviceAccess& access, const LoginRequestPtr& request)
{
    const DevicePtr& device = request->device;
    const std::string address = RecordText(*device, device->ipAddress);
    const std::string user = RecordText(*device, device->userName);
    const std::string password = RecordText(*device, device->password);
    const auto port = static_cast<unsigned short>(device->port & 0xFFFF);
    const int handle = IP_NET_DVR_Login(address.c_str(), port, user.c_str(), password.c_str(), nullptr);
    {
        LoginQueue& queue = access.loginQueue();
        // The handle is stored under the lock the status-event callback holds over its lookup, so
        // an outcome that arrived before IP_NET_DVR_Login returned is taken here and applied
        // instead of being lost.
        std::lock_guard guard(queue.lock());
        request->handle.store(handle);
        if (handle > 0)
            if (const int early = queue.takeEarlyOutcomeLocked(handle))
                ApplyLoginOutcomeLocked(access, request, handle, early);
    }
    if (handle > 0)
        IP_NET_DVR_SetAutoReconnect(handle, 1);
}

} // namespace

void LoginPass(DeviceAccess& access, std::stop_token stop)
{
    for (const LoginRequestPtr& request : access.loginQueue().snapshot()) {
        if (stop.stop_requested())
            return;
        const DevicePtr& device = request->device;
        const int handle = request->handle.load();
        const int outcome = request->outcome.load();
        // A request is finished only once its handle is known as well as its outcome.
        if (handle > 0 && outcome != 0) {
            Finish(access, request, outcome > 0 ? LoginState::LoggedIn : LoginState::Failed, true);
            continue;
        }
        const uint32_t now = NowNonZero();
        // The time-out counts from the first pass that sees the request, not from when it was
        // queued.
        if (request->start == 0)
            request->start = now;
        // Unsigned subtraction survives a tick wrap: start 0xFFFFFF00 and now 0x100 give 512 ms
        // elapsed.
        if (now - request->start > static_cast<uint32_t>(request->timeoutMs)) {
            // The SDK's logout waits for running callbacks, which take the queue lock: call it
            // without holding that lock.
            if (!access.loginQueue().remove(request))
                continue;
            if (handle > 0) {
                IP_NET_DVR_Logout(handle);
                // A success that raced with the timeout may have stored the handle already.
                int stored = handle;
                device->sessionHandle.compare_exchange_strong(stored, 0);
            }
            device->loginState.store(LoginState::Failed);
            if (InUpgradeStage(*device))
                access.postToEventThread(MsgLoginFinished, request);
            continue;
        }
        const bool restarting = device->stage == DeviceStage::UpgradeRestarting;
        if (outcome == 0 && handle <= 0) {
            if (!restarting) {
                Attempt(access, request);
            } else if (now - request->start >= RebootFirstAttemptMs) {
                request->retryStart = now;
                Attempt(access, request);
            }
        }
        if (restarting && request->retryStart != 0) {
            // Whole seconds since the latest attempt: retryStart 1000 and now 4500 show 3 s.
            const uint32_t seconds = (NowNonZero() - request->retryStart) / 1000;
            const QString text = QStringLiteral("%1 %2(s)").arg(res::LoadText(ids::RebootingTryLogin)).arg(seconds);
            access.rows().reportStatus(device, text);
        }
    }
}

uint32_t LoginThreadPass(DeviceAccess& access, std::stop_token stop)
{
    if (access.loginQueue().size() == 0)
        return LoginIdlePauseMs;
    LoginPass(access, stop);
    return LoginPassPauseMs;
}

} // namespace vx::access
