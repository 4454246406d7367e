#include "access/VersionWatcher.h"

#include "access/DeviceAccess.h"
#include "access/EventMessages.h"
#include "device/DeviceRecord.h"
#include "platform/Clock.h"
#include "sdk/netsdk/NetSdk.h"

namespace vx::access {

uint32_t VersionWatcherPass(DeviceAccess& access)
{
    for (const VersionRequestPtr& request : access.versionQueue().snapshot()) {
        uint32_t now = vx::platform::GetTickCount();
        now = now ? now : 1;
        if (request->start == 0)
            request->start = now;
        if (now - request->start > request->timeoutMs) {
            // Only the one who removes the request passes it on (the reply may just have).
            if (access.versionQueue().remove(request))
                access.postToEventThread(MsgVersionDone, request);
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
    return VersionWatchPauseMs;
}

} // namespace vx::access
