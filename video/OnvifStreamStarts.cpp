/*
 * Starts ONVIF streams away from the caller's thread. One jthread runs each camera's address
 * lookup and RTSP start through ForEachConcurrently, and counts each success and failure. stop()
 * asks that thread to end and joins it.
 */
#include "video/OnvifStreamStarts.h"

#include "platform/ConcurrentEach.h"
#include "video/OnvifStreamAddress.h"

namespace vx::video {

bool IsPlayableOnvif(const DeviceRecord& device)
{
    return device.transport.load() == Transport::Onvif && device.loginState.load() == LoginState::LoggedIn;
}

bool StartOnvifStream(StreamOwner& owner, const DeviceRecord& device, StreamKind kind, std::stop_token stop)
{
    const StreamAddress address = ResolveOnvifStream(device, kind, stop);
    // A stop that arrives during the lookup drops the start even when an address came back, so no
    // stream opens once the stop is asked; this counts as a failure.
    if (!address.ok() || stop.stop_requested())
        return false;
    return StartRtspStream(owner, address.url);
}

OnvifStreamStarts::~OnvifStreamStarts()
{
    stop();
}

void OnvifStreamStarts::start(std::vector<OnvifStart> starts, StreamKind kind)
{
    // A new start first ends and joins the previous starter; the counts are not reset, so they add
    // up across starts.
    stop();
    if (starts.empty())
        return;
    m_thread = std::jthread([this, starts = std::move(starts), kind](std::stop_token stop) {
        vx::platform::ForEachConcurrently(starts.size(), OnvifStartsAtOnce, stop, [&](size_t at) {
            const OnvifStart& one = starts[at];
            if (StartOnvifStream(*one.owner, *one.device, kind, stop))
                ++m_started;
            else
                ++m_failed;
        });
    });
}

void OnvifStreamStarts::stop()
{
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}

} // namespace vx::video
