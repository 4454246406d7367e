// The C functions of the SDK: argument checks, then the engine that IP_NET_DVR_Init created.

#include "sdk/netsdk/NetSdk.h"

#include "platform/NetGuard.h"
#include "platform/NetworkEnvironment.h"
#include "sdk/netsdk/CallProbe.h"
#include "sdk/netsdk/AddressChange.h"
#include "sdk/netsdk/LabNetworkSource.h"
#include "sdk/netsdk/SdkEngine.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace {

using vx::netsdk::SdkEngine;
using vx::netsdk::wire::CallKind;
using vx::netsdk::wire::FileKind;

// Guards g_engine and g_installedLabSource; Init holds it for its whole run, lab fetch included.
std::mutex g_engineLock;
std::shared_ptr<SdkEngine> g_engine;
bool g_installedLabSource = false;

// Callers get their own reference, so an engine swapped out by Cleanup stays alive until the call
// that holds it returns.
std::shared_ptr<SdkEngine> engine()
{
    std::lock_guard guard(g_engineLock);
    return g_engine;
}

// A request text: empty for none; refused when it has no zero within the limit.
bool requestText(const char* text, size_t limit, std::string& out)
{
    if (!text) {
        out.clear();
        return true;
    }
    // Reads at most limit + 1 bytes: with limit 3, "abc" is taken and "abcd" gives 4 and is
    // refused.
    const size_t length = strnlen(text, limit + 1);
    if (length > limit)
        return false;
    out.assign(text, length);
    return true;
}

// Only the low 24 bits may be used, as replies carry the command there and use bit 31 for refusal;
// the largest code is 16777215, and 0 is refused.
bool validCode(int code) { return code > 0 && code <= 0x00FFFFFF; }

int sendRequest(int handle, int code, CallKind call, const char* text, size_t limit)
{
    // The engine is checked before the arguments, so an uninitialised SDK reports
    // IP_NET_DVR_ERR_NOT_INITIALISED even for bad arguments.
    const auto e = engine();
    if (!e)
        return IP_NET_DVR_ERR_NOT_INITIALISED;
    std::string body;
    if (!validCode(code) || !requestText(text, limit, body))
        return IP_NET_DVR_ERR_BAD_ARGUMENT;
    return e->request(handle, code, call, std::move(body));
}

bool parseAddress(const char* text, uint32_t& ip)
{
    if (!text)
        return false;
    const size_t length = strnlen(text, 16);
    return length < 16 && vx::platform::ParseIpv4(std::string_view(text, length), ip);
}

} // namespace

extern "C" {

int IP_NET_DVR_Init(void)
{
    vx::netsdk::NoteCall(__func__);
    std::lock_guard guard(g_engineLock);
    // A second Init while an engine exists does nothing and succeeds.
    if (g_engine)
        return 0;
    vx::netsdk::Transport transport;
    if (!vx::netsdk::ReadTransportFromEnvironment(transport))
        return IP_NET_DVR_ERR_BAD_ARGUMENT;
    // The guard is checked before any engine or socket exists.
    if (transport.lab && !vx::platform::NetGuardAllows(transport.labIp))
        return IP_NET_DVR_ERR_GUARD;
    auto created = std::make_shared<SdkEngine>(transport);
    // On a failed start g_engine stays empty, so a later Init tries again.
    if (!created->start())
        return IP_NET_DVR_ERR_NETWORK;
    // The engine is installed before the lab fetch, so a failed fetch returns
    // IP_NET_DVR_ERR_NETWORK with the engine running and the source installed without an answer; a
    // repeat Init then returns 0.
    g_engine = created;
    if (!transport.lab)
        return 0;
    vx::netsdk::wire::LabNetwork network;
    const bool fetched = vx::netsdk::FetchLabNetwork(transport.labIp, transport.labPort, 3000, network);
    vx::platform::SetNetworkSource(
        std::make_shared<vx::netsdk::LabNetworkSource>(transport.labIp, transport.labPort, network, fetched));
    // Lets Cleanup clear only a source that Init installed.
    g_installedLabSource = true;
    return fetched ? 0 : IP_NET_DVR_ERR_NETWORK;
}

int IP_NET_DVR_Cleanup(void)
{
    vx::netsdk::NoteCall(__func__);
    std::shared_ptr<SdkEngine> e;
    {
        std::lock_guard guard(g_engineLock);
        // A call from the engine's callback thread is refused and the engine stays in place.
        if (g_engine && g_engine->onCallbackThread())
            return IP_NET_DVR_ERR_BAD_ARGUMENT;
        // Taken out under the lock so later calls see no engine, but stopped after the lock is
        // released: callbacks still running may call SDK functions, which take g_engineLock
        // through engine().
        e.swap(g_engine);
        if (g_installedLabSource) {
            vx::platform::SetNetworkSource(nullptr);
            g_installedLabSource = false;
        }
    }
    // A second Cleanup finds no engine and reports it.
    if (!e)
        return IP_NET_DVR_ERR_NOT_INITIALISED;
    e->stop();
    return 0;
}

int IP_NET_DVR_SetStatusEventCallBack(IP_NET_DVR_StatusEventCallBack callback, void* user)
{
    vx::netsdk::NoteCall(__func__);
    const auto e = engine();
    if (!e)
        return IP_NET_DVR_ERR_NOT_INITIALISED;
    e->dispatcher().setStatusCallback(callback, user);
    return 0;
}

int IP_NET_DVR_SetAUXResponseCallBack(IP_NET_DVR_AUXResponseCallBack callback, void* user)
{
    vx::netsdk::NoteCall(__func__);
    const auto e = engine();
    if (!e)
        return IP_NET_DVR_ERR_NOT_INITIALISED;
    e->dispatcher().setReplyCallback(callback, user);
    return 0;
}

int IP_NET_DVR_StartSearchIPCEx(const char* localAddress)
{
    vx::netsdk::NoteCall(__func__);
    const auto e = engine();
    if (!e)
        return IP_NET_DVR_ERR_NOT_INITIALISED;
    uint32_t ip = 0;
    if (!parseAddress(localAddress, ip))
        return IP_NET_DVR_ERR_BAD_ARGUMENT;
    return e->search().start(ip, false);
}

int IP_NET_DVR_StartSearchIPC(void)
{
    vx::netsdk::NoteCall(__func__);
    const auto e = engine();
    return e ? e->search().start(0, true) : IP_NET_DVR_ERR_NOT_INITIALISED;
}

int IP_NET_DVR_StopSearchIPC(void)
{
    vx::netsdk::NoteCall(__func__);
    const auto e = engine();
    if (!e)
        return IP_NET_DVR_ERR_NOT_INITIALISED;
    e->search().stop();
    return 0;
}

int IP_NET_DVR_GetSearchIPCCount(void)
{
    vx::netsdk::NoteCall(__func__);
    const auto e = engine();
    // Returns a count of 0, not an error code, when there is no engine.
    return e ? e->search().count() : 0;
}

int IP_NET_DVR_GetIPCInfoEx(int index, void* record, int size)
{
    vx::netsdk::NoteCall(__func__);
    const auto e = engine();
    if (!e)
        return IP_NET_DVR_ERR_NOT_INITIALISED;
    // size is an int, so a negative size is refused too; exactly sizeof(SearchRecord) bytes are
    // copied out.
    if (!record || size < static_cast<int>(sizeof(SearchRecord)))
        return IP_NET_DVR_ERR_BAD_ARGUMENT;
    SearchRecord found;
    if (!e->search().record(index, found))
        return IP_NET_DVR_ERR_BAD_ARGUMENT;
    std::memcpy(record, &found, sizeof found);
    return 0;
}

int IP_NET_DVR_ModifyIPCEx(int originalRow, void* record, int size, int flag)
{
    vx::netsdk::NoteCall(__func__);
    const auto e = engine();
    if (!e)
        return IP_NET_DVR_ERR_NOT_INITIALISED;
    if (!record || size < static_cast<int>(sizeof(SearchRecord)))
        return IP_NET_DVR_ERR_BAD_ARGUMENT;
    SearchRecord copy;
    // Works on a copy, so the caller's record is never written.
    std::memcpy(&copy, record, sizeof copy);
    return vx::netsdk::ChangeCameraAddress(e->transport(), copy);
}

int IP_NET_DVR_Login(const char* ipAddress, unsigned short port, const char* userName, const char* password,
                     void* reserved)
{
    vx::netsdk::NoteCall(__func__);
    const auto e = engine();
    if (!e)
        return IP_NET_DVR_ERR_NOT_INITIALISED;
    uint32_t ip = 0;
    std::string user, secret;
    // Null names are refused here because requestText would take a null as empty text; the
    // password may have up to 255 bytes.
    if (!parseAddress(ipAddress, ip) || port == 0 || !userName || !password ||
        !requestText(userName, vx::netsdk::wire::MaxUserNameBytes, user) || !requestText(password, 255, secret))
        return IP_NET_DVR_ERR_BAD_ARGUMENT;
    return e->login(ip, port, user, secret);
}

int IP_NET_DVR_SetAutoReconnect(int handle, int enable)
{
    vx::netsdk::NoteCall(__func__);
    const auto e = engine();
    return e ? e->setAutoReconnect(handle, enable != 0) : IP_NET_DVR_ERR_NOT_INITIALISED;
}

int IP_NET_DVR_Logout(int handle)
{
    vx::netsdk::NoteCall(__func__);
    const auto e = engine();
    return e ? e->logout(handle) : IP_NET_DVR_ERR_NOT_INITIALISED;
}

int IP_NET_DVR_GetDVRConfig(int handle, int code, int channel, void* outBuffer, unsigned int outSize,
                            unsigned int* returnedSize)
{
    vx::netsdk::NoteCall(__func__);
    // Only the size is cleared; the configuration itself comes through the reply callback.
    if (returnedSize)
        *returnedSize = 0;
    // No text and limit 0 give an empty request body.
    return sendRequest(handle, code, CallKind::GetConfig, nullptr, 0);
}

int IP_NET_DVR_SetDVRConfig(int handle, int code, int channel, const char* text, int length)
{
    vx::netsdk::NoteCall(__func__);
    // length counts the terminating zero: for a 6-byte buffer holding "hello", limit is 5 and
    // strnlen returns 5; "hello!" without a zero gives 6 and is refused. length > 0 keeps length -
    // 1 from wrapping.
    if (!text || length <= 0)
        return IP_NET_DVR_ERR_BAD_ARGUMENT;
    // The text is the caller's buffer of `length` bytes; it must end with its zero in there.
    const size_t limit = std::min<size_t>(static_cast<size_t>(length) - 1, IP_NET_DVR_MAX_DOCUMENT);
    // Checked before the engine, so a bad buffer is reported as a bad argument even when the SDK
    // is not initialised.
    if (strnlen(text, limit + 1) > limit)
        return IP_NET_DVR_ERR_BAD_ARGUMENT;
    return sendRequest(handle, code, CallKind::SetConfig, text, limit);
}

int IP_NET_DVR_SystemControl(int handle, int code, int channel, const char* text)
{
    vx::netsdk::NoteCall(__func__);
    // A null text is sent as an empty body.
    return sendRequest(handle, code, CallKind::SystemControl, text, IP_NET_DVR_MAX_DOCUMENT);
}

int IP_NET_DVR_SystemHWConfig(int handle, int code, int channel, const char* text)
{
    vx::netsdk::NoteCall(__func__);
    return sendRequest(handle, code, CallKind::SystemHWConfig, text, IP_NET_DVR_MAX_DOCUMENT);
}

int IP_NET_DVR_RebootDVR(int handle)
{
    vx::netsdk::NoteCall(__func__);
    const auto e = engine();
    // Code 0 goes straight to the engine, past validCode.
    return e ? e->request(handle, 0, CallKind::Reboot, {}) : IP_NET_DVR_ERR_NOT_INITIALISED;
}

int IP_NET_DVR_RestoreConfig(int handle)
{
    vx::netsdk::NoteCall(__func__);
    const auto e = engine();
    return e ? e->request(handle, 0, CallKind::Restore, {}) : IP_NET_DVR_ERR_NOT_INITIALISED;
}

int IP_NET_DVR_SetConfigFile(int handle, const char* path)
{
    vx::netsdk::NoteCall(__func__);
    const auto e = engine();
    return e ? e->sendFile(handle, FileKind::Config, path) : IP_NET_DVR_ERR_NOT_INITIALISED;
}

int IP_NET_DVR_SetAudioFile(int handle, const char* path)
{
    vx::netsdk::NoteCall(__func__);
    const auto e = engine();
    return e ? e->sendFile(handle, FileKind::Audio, path) : IP_NET_DVR_ERR_NOT_INITIALISED;
}

int IP_NET_DVR_Upgrade(int handle, const char* path)
{
    vx::netsdk::NoteCall(__func__);
    const auto e = engine();
    return e ? e->sendFile(handle, FileKind::Firmware, path) : IP_NET_DVR_ERR_NOT_INITIALISED;
}

int IP_NET_DVR_GetUpgradeState(int handle)
{
    vx::netsdk::NoteCall(__func__);
    const auto e = engine();
    return e ? e->upgradeState(handle) : IP_NET_DVR_ERR_NOT_INITIALISED;
}

int IP_NET_DVR_GetUpgradeProgress(int handle)
{
    vx::netsdk::NoteCall(__func__);
    const auto e = engine();
    return e ? e->upgradeProgress(handle) : IP_NET_DVR_ERR_NOT_INITIALISED;
}

long IP_NET_DVR_RealPlayEx(int handle, const char* ipAddress, const char* userName, const char* password,
                           IP_NET_DVR_RealDataCallBack callback, const IP_NET_DVR_PLAY_REQUEST* request, int reserved)
{
    vx::netsdk::NoteCall(__func__);
    const auto e = engine();
    if (!e)
        return IP_NET_DVR_ERR_NOT_INITIALISED;
    uint32_t ip = 0;
    std::string user, secret;
    // callback and request are checked before request is read; stream may only be 0 or 1.
    if (!callback || !request || (request->stream != 0 && request->stream != 1) || !parseAddress(ipAddress, ip) ||
        !userName || !password || !requestText(userName, vx::netsdk::wire::MaxUserNameBytes, user) ||
        !requestText(password, 255, secret))
        return IP_NET_DVR_ERR_BAD_ARGUMENT;
    // The request's fields are copied into target, so the caller's request is not read after this
    // call.
    vx::netsdk::StreamTarget target;
    target.callback = callback;
    target.owner = request->owner;
    target.stream = static_cast<uint32_t>(request->stream);
    target.playValue = request->playValue;
    target.constant = request->constant;
    return e->realPlay(handle, ip, user, secret, target);
}

int IP_NET_DVR_StopRealPlay(long realHandle)
{
    vx::netsdk::NoteCall(__func__);
    const auto e = engine();
    return e ? e->stopRealPlay(realHandle) : IP_NET_DVR_ERR_NOT_INITIALISED;
}

} // extern "C"
