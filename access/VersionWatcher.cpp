#include "access/VersionWatcher.h"

#include "access/DeviceAccess.h"
#include "access/EventMessages.h"
#include "device/DeviceRecord.h"
#include "platform/Clock.h"
#include "sdk/netsdk/NetSdk.h"

namespace vx::access {

VersionWatcher::VersionWatcher(DeviceAccess& access) : m_access(access) {}

VersionWatcher::~VersionWatcher() { stop(); }

void VersionWatcher::start()
{
    if (!m_thread.joinable())
        m_thread = std::jthread([this](std::stop_token stop) { run(stop); });
}

void VersionWatcher::stop()
{
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}

void VersionWatcher::run(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        pass();
        vx::platform::Sleep(PassPauseMs, stop);
    }
}

void VersionWatcher::pass()
{
    for (const VersionRequestPtr& request : m_access.versionQueue().snapshot()) {
        uint32_t now = vx::platform::GetTickCount();
        now = now ? now : 1;
        if (request->start == 0)
            request->start = now;
        if (now - request->start > request->timeoutMs) {
            // Only the one who removes the request passes it on (the reply may just have).
            if (m_access.versionQueue().remove(request))
                m_access.postToEventThread(MsgVersionDone, m_access.parkVersionRequest(request));
            continue;
        }
        if (request->state.load() != VersionRequest::New)
            continue;
        const int handle = request->device->sessionHandle.load();
        if (IP_NET_DVR_SystemControl(handle, 1012, 0, "RESPONSE_PARAM") == 0) {
            // The answer may already have arrived and marked the request answered.
            int32_t expected = VersionRequest::New;
            request->state.compare_exchange_strong(expected, VersionRequest::Sent);
        }
    }
}

} // namespace vx::access
