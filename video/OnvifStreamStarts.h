#pragma once
// The start of a view's ONVIF streams, away from the window's thread: for each camera, its
// stream address from the media service (OnvifStreamAddress.h), then the player's RTSP input
// into its owner's target. Up to eight cameras are asked at once, so a silent one holds one
// thread until its HTTP time-out and the others play.
//
// Threads: start() and stop() on the view's thread. stop() asks the running calls to end (the
// HTTP client sees the request within about a second) and joins the starter; streams already
// started stay for the view's own StopStream.

#include "device/DeviceRecord.h"
#include "video/StreamOwner.h"

#include <atomic>
#include <stop_token>
#include <thread>
#include <vector>

namespace vx::video {

inline constexpr size_t OnvifStartsAtOnce = 8;

struct OnvifStart {
    DevicePtr device;
    StreamOwner* owner = nullptr; // outlives the starter
};

class OnvifStreamStarts final {
public:
    OnvifStreamStarts() = default;
    ~OnvifStreamStarts();
    OnvifStreamStarts(const OnvifStreamStarts&) = delete;
    OnvifStreamStarts& operator=(const OnvifStreamStarts&) = delete;

    void start(std::vector<OnvifStart> starts, StreamKind kind);
    void stop();
    // Streams started and addresses that could not be had so far.
    int started() const { return m_started.load(); }
    int failed() const { return m_failed.load(); }

private:
    std::atomic<int> m_started{0};
    std::atomic<int> m_failed{0};
    std::jthread m_thread;
};

// Starts one ONVIF camera's stream on the calling thread (a worker): the address, then the
// player's RTSP input. False when the camera gave no address or the player refused it.
bool StartOnvifStream(StreamOwner& owner, const DeviceRecord& device, StreamKind kind, std::stop_token stop);

// An ONVIF camera the views can play: reached over ONVIF, read by the search ("登录成功").
bool IsPlayableOnvif(const DeviceRecord& device);

} // namespace vx::video
