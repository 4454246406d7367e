#pragma once
// The owner of one live stream, as its stream callback sees it: the real-play handle, the
// player port, the target the pictures go to, and a count of video blocks. The callback runs
// on the SDK's stream threads while the viewer's thread starts and stops the stream, so every
// field the two share is atomic; the target and the options are set before the stream starts
// and never change while it runs.
//
// The callback (OnStream) does what every viewer does with its blocks: drop them until the
// handle is stored, open the port on the header (allocating a port when it has none), play
// into the target while it lives, feed video and (when the viewer opened it) audio. An ONVIF
// camera's stream goes to the player's RTSP input instead (StartRtspStream): no handle, the
// port alone, which the same StopStream ends.

#include "device/DeviceRecord.h"
#include "sdk/netsdk/NetSdk.h"
#include "sdk/player/VideoTarget.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace vx::video {

enum class StreamKind : int32_t { Main = 0, Sub = 1 };

struct StreamOwner {
    std::atomic<long> realHandle{0};
    std::atomic<int32_t> port{0};
    std::atomic<uint64_t> videoBlocks{0};
    // Where the pictures go; the stream holds it weakly, so a cell that is gone is not drawn.
    std::weak_ptr<vx::player::VideoTarget> target;
    // Port numbers for a stream that has none yet.
    int32_t (*allocatePort)() = nullptr;
    // Opens the stream's audio when its header announces it.
    bool withAudio = false;
    // And makes this port the one that is heard (IP_ZKW_PlaySound): the image test only.
    bool playSound = false;
};

int OnStream(long realHandle, int dataType, const unsigned char* data, int length, const IP_NET_DVR_FRAME_INFO* info);

// Starts the device's stream with `owner` as the owner of the play request; the handle is stored
// in the owner (the callback drops blocks until then). Returns the handle (0 or less: none).
// Nothing happens for a device without a session.
long StartStream(StreamOwner& owner, const DeviceRecord& device, StreamKind kind);

// Plays an RTSP stream (an ONVIF camera's) for `owner`: a port from `allocatePort`, the player's
// RTSP input on it (with its audio when `withAudio`), the target, the sound when `playSound`.
// Returns at once (the player opens the session on its own thread); false when the player
// refused the address (the loopback guard) or there is no port. StopStream ends it.
bool StartRtspStream(StreamOwner& owner, const std::string& url);

// How far a stream has come, whichever input carries it: an SDK stream has a handle, a port
// once its header came and counts its blocks; an RTSP stream has its port from the start, is
// "open" once a session was set up and counts its video packets.
struct StreamProgress {
    bool streaming = false;
    bool portOpen = false;
    uint64_t blocks = 0;
};
StreamProgress ProgressOf(const StreamOwner& owner);

// Stops in the player's order: the stream first (no callback runs afterwards), then the port;
// both are then 0.
void StopStream(StreamOwner& owner);

} // namespace vx::video
