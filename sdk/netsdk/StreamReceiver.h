#pragma once
// The receiving end of one live stream: opens the stream once its connection has logged in,
// turns the camera's stream description into the SDK's 848-byte header and hands header, video
// and audio blocks to the stream's callback on the stream dispatcher's threads (keyed by the
// real-play handle, so one stream's blocks arrive in order and never concurrently).
//
// A header the callback does not take (non-zero result) is offered again before the next
// block: the viewer may not yet have stored the handle that IP_NET_DVR_RealPlayEx returned.

#include "sdk/netsdk/EventDispatcher.h"
#include "sdk/netsdk/NetSdk.h"
#include "sdk/netsdk/wire/Frame.h"
#include "sdk/netsdk/wire/StreamMessages.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace vx::netsdk {

struct StreamTarget {
    int realHandle = 0;
    IP_NET_DVR_RealDataCallBack callback = nullptr;
    void* owner = nullptr;
    uint32_t stream = 0;
    int32_t playValue = 0;
    int32_t constant = 1;
};

// Blocks that every stream of the process dropped because their callback's queue was full
// (benchmarks read it: the SDK must lose no block).
uint64_t StreamBlocksDroppedInProcess();

// The SDK's header for a camera's stream description.
IP_NET_DVR_STREAM_HEADER MakeStreamHeader(const wire::StreamHeader& description);

class StreamReceiver final {
public:
    StreamReceiver(const StreamTarget& target, EventDispatcher& dispatcher);

    // Payload of the StreamOpen frame sent after each login of the stream's connection.
    std::vector<uint8_t> openPayload() const;
    enum class Verdict { Taken, Ended, Broken };
    // A stream frame from the camera: Broken for a malformed or out-of-place frame, Ended when
    // the camera ends the stream.
    Verdict onFrame(const wire::Frame& frame);
    // A new connection (after a reconnection) starts with a new header.
    void restart() { m_headerSeen = false; }
    // Blocks the callback could not take in time (its queue was full).
    uint64_t dropped() const { return m_dropped; }

private:
    struct Delivery; // used on the dispatcher thread only

    void post(std::function<void()> task);

    const StreamTarget m_target;
    EventDispatcher& m_dispatcher;
    std::shared_ptr<Delivery> m_delivery;
    bool m_headerSeen = false;
    std::atomic<uint64_t> m_dropped{0};
};

} // namespace vx::netsdk
