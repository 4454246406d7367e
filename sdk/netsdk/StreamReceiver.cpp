/*
 * Turns a camera's stream frames into calls of the viewer's callback. onFrame checks and decodes
 * each frame, then posts a task to the dispatcher, which makes the callback call later. Only those
 * tasks touch the shared Delivery, which keeps the last header and whether the callback declined
 * it. Tasks the dispatcher refuses are counted as dropped, per receiver and for the whole process.
 */
#include "sdk/netsdk/StreamReceiver.h"

#include <algorithm>
#include <cstring>

namespace vx::netsdk {

struct StreamReceiver::Delivery {
    IP_NET_DVR_STREAM_HEADER header{};
    bool headerPending = false; // delivered but not yet taken

    void offerHeader(const StreamTarget& target)
    {
        IP_NET_DVR_FRAME_INFO info{0, 0, 0.0, target.owner};
        // A non-zero result means the callback did not take the header; each later block task
        // offers it again first.
        headerPending = target.callback(target.realHandle, IP_NET_DVR_DATA_HEADER,
                                        reinterpret_cast<const unsigned char*>(&header),
                                        static_cast<int>(sizeof header), &info) != 0;
    }
};

IP_NET_DVR_STREAM_HEADER MakeStreamHeader(const wire::StreamHeader& d)
{
    IP_NET_DVR_STREAM_HEADER h{};
    std::memcpy(h.magic, "VXSH", 4);
    h.version = 1;
    h.size = sizeof h;
    h.stream = d.stream;
    h.hasVideo = d.hasVideo ? 1 : 0;
    h.hasAudio = d.hasAudio ? 1 : 0;
    if (d.hasVideo) {
        std::memcpy(h.video.codec, d.video.codec.data(), 4);
        h.video.width = d.video.width;
        h.video.height = d.video.height;
        h.video.frameRateNum = d.video.frameRateNum;
        h.video.frameRateDen = d.video.frameRateDen;
        h.video.bitRate = d.video.bitRate;
        h.video.keyInterval = d.video.keyInterval;
        // A longer codec configuration is cut to the header's fixed field, and configSize records
        // the copied length.
        const size_t size = std::min(d.video.config.size(), sizeof h.video.config);
        h.video.configSize = static_cast<uint16_t>(size);
        if (size)
            std::memcpy(h.video.config, d.video.config.data(), size);
    }
    if (d.hasAudio) {
        std::memcpy(h.audio.codec, d.audio.codec.data(), 4);
        h.audio.sampleRate = d.audio.sampleRate;
        h.audio.channels = d.audio.channels;
        h.audio.bitsPerSample = d.audio.bitsPerSample;
        h.audio.samplesPerBlock = d.audio.samplesPerBlock;
    }
    return h;
}

StreamReceiver::StreamReceiver(const StreamTarget& target, EventDispatcher& dispatcher)
    : m_target(target), m_dispatcher(dispatcher), m_delivery(std::make_shared<Delivery>())
{
}

std::vector<uint8_t> StreamReceiver::openPayload() const
{
    wire::StreamOpen open;
    open.stream = m_target.stream;
    open.playValue = m_target.playValue;
    open.constant = m_target.constant;
    return wire::Encode(open);
}

namespace {
std::atomic<uint64_t> g_droppedInProcess{0};
} // namespace

uint64_t StreamBlocksDroppedInProcess() { return g_droppedInProcess.load(); }

void StreamReceiver::post(std::function<void()> task)
{
    SdkEvent event;
    event.kind = SdkEvent::Kind::Task;
    event.handle = m_target.realHandle;
    event.task = std::move(task);
    // A refused task is lost, not retried; both counters go up.
    if (!m_dispatcher.post(std::move(event))) {
        ++m_dropped;
        ++g_droppedInProcess;
    }
}

StreamReceiver::Verdict StreamReceiver::onFrame(const wire::Frame& frame)
{
    // Copied so that the tasks capture the target by value instead of this receiver.
    const StreamTarget target = m_target;
    switch (frame.type) {
    case wire::FrameType::StreamHeader: {
        wire::StreamHeader description;
        // A header for a stream number other than the one opened makes the connection broken.
        if (!wire::Decode(frame.payload, description) || description.stream != m_target.stream)
            return Verdict::Broken;
        m_headerSeen = true;
        const IP_NET_DVR_STREAM_HEADER header = MakeStreamHeader(description);
        post([target, delivery = m_delivery, header] {
            // The header is stored inside the task, on the dispatcher thread, so Delivery is only
            // ever touched there.
            delivery->header = header;
            delivery->offerHeader(target);
        });
        return Verdict::Taken;
    }
    case wire::FrameType::StreamBlock: {
        wire::StreamBlock block;
        // A block before this connection's header is out of place; restart() clears the flag for
        // each new connection.
        if (!m_headerSeen || !wire::Decode(frame.payload, block))
            return Verdict::Broken;
        // The task runs later, so the block's bytes are copied into storage the task owns.
        auto data = std::make_shared<std::vector<uint8_t>>(block.data.begin(), block.data.end());
        const int type = block.kind == wire::BlockKind::Video ? IP_NET_DVR_DATA_VIDEO : IP_NET_DVR_DATA_AUDIO;
        const int32_t field = (block.flags & wire::BlockKeyFrame) ? 1 : 0;
        // Microseconds become milliseconds: 1500000 becomes 1500.0.
        const double timestamp = static_cast<double>(block.timestampUs) / 1000.0;
        post([target, delivery = m_delivery, data, type, field, timestamp] {
            if (delivery->headerPending)
                delivery->offerHeader(target);
            IP_NET_DVR_FRAME_INFO info{field, 0, timestamp, target.owner};
            target.callback(target.realHandle, type, data->data(), static_cast<int>(data->size()), &info);
        });
        return Verdict::Taken;
    }
    case wire::FrameType::StreamEnd: {
        wire::StreamEnd end;
        // An end frame that does not decode counts as broken, not as a clean end.
        return wire::Decode(frame.payload, end) ? Verdict::Ended : Verdict::Broken;
    }
    default:
        return Verdict::Broken;
    }
}

} // namespace vx::netsdk
