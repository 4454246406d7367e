/*
 * Connects a StreamOwner to the two stream inputs. StartStream asks the SDK for a real-play stream
 * with the owner as the request's owner. OnStream, called for each block, routes the header, video
 * and audio into the owner's player port. StartRtspStream instead opens the player's RTSP input on
 * a newly allocated port. ProgressOf reports either input in one form, and StopStream ends both by
 * swapping the handle and port to 0.
 */
#include "video/StreamOwner.h"

#include "sdk/player/Player.h"
#include "sdk/player/RtspReaderTable.h"

#include <cmath>
#include <cstring>

namespace vx::video {

int OnStream(long, int dataType, const unsigned char* data, int length, const IP_NET_DVR_FRAME_INFO* info)
{
    if (!info || !info->owner)
        return -1;
    auto* owner = static_cast<StreamOwner*>(info->owner);
    // Blocks that arrive before StartStream stores the handle, or after StopStream set it to 0,
    // are refused with -1.
    if (owner->realHandle.load() <= 0)
        return -1;
    // The timestamp goes on truncated toward zero, its low 32 bits.
    const double ms = std::isfinite(info->timestamp) ? std::trunc(info->timestamp) : 0.0;
    // fmod keeps the value below 2^32 in size before the 64-bit conversion, and the cast keeps its
    // low 32 bits; for example 4294967396.7 ms truncates to 4294967396 and wraps to 100.
    const auto timestamp = static_cast<uint32_t>(static_cast<int64_t>(std::fmod(ms, 4294967296.0)));
    switch (dataType) {
    case IP_NET_DVR_DATA_VIDEO:
        ++owner->videoBlocks;
        IP_ZKW_InputVideoData(owner->port.load(), data, length, info->field, timestamp);
        break;
    case IP_NET_DVR_DATA_AUDIO:
        IP_ZKW_InputAudioData(owner->port.load(), data, length, timestamp);
        break;
    case IP_NET_DVR_DATA_HEADER: {
        if (!data || length < static_cast<int>(sizeof(IP_NET_DVR_STREAM_HEADER)))
            break;
        int32_t port = owner->port.load();
        // A port is allocated only when none is stored and an allocator is set; otherwise the
        // stored port is used as it is.
        if (port <= 0 && owner->allocatePort) {
            port = owner->allocatePort();
            owner->port = port;
        }
        IP_NET_DVR_STREAM_HEADER header;
        // The header is copied out of the block before its flags are read. The video and audio
        // descriptions are then passed at their offsets inside the original data.
        std::memcpy(&header, data, sizeof header);
        if (header.hasVideo != 0)
            IP_ZKW_OpenStream(port, data + offsetof(IP_NET_DVR_STREAM_HEADER, video),
                              sizeof(IP_NET_DVR_VIDEO_DESCRIPTION), IP_ZKW_KIND_VIDEO, 40);
        if (owner->withAudio && header.hasAudio != 0) {
            IP_ZKW_OpenStream(port, data + offsetof(IP_NET_DVR_STREAM_HEADER, audio),
                              sizeof(IP_NET_DVR_AUDIO_DESCRIPTION), IP_ZKW_KIND_AUDIO, 40);
            if (owner->playSound)
                IP_ZKW_PlaySound(port);
        }
        if (const auto target = owner->target.lock())
            IP_ZKW_Play(port, target.get());
        break;
    }
    default:
        break;
    }
    return 0;
}

long StartStream(StreamOwner& owner, const DeviceRecord& device, StreamKind kind)
{
    if (device.sessionHandle.load() <= 0)
        return 0;
    const IP_NET_DVR_PLAY_REQUEST request{device.playValue, 1, static_cast<int32_t>(kind), &owner};
    const std::string address = RecordText(device, device.ipAddress);
    const std::string user = RecordText(device, device.userName);
    const std::string password = RecordText(device, device.password);
    const long handle = IP_NET_DVR_RealPlayEx(device.sessionHandle.load(), address.c_str(), user.c_str(),
                                              password.c_str(), OnStream, &request, 0);
    // The handle is stored only after RealPlayEx returns, so OnStream drops any block that comes
    // before then. A failed call stores 0 or less, which keeps every block dropped.
    owner.realHandle = handle;
    return handle;
}

bool StartRtspStream(StreamOwner& owner, const std::string& url)
{
    const int32_t port = owner.allocatePort ? owner.allocatePort() : 0;
    if (port <= 0)
        return false;
    // The port is stored only once the player accepts the URL, so a refused address leaves the
    // owner's port at 0.
    if (IP_ZKW_OpenRtsp(port, url.c_str(), owner.withAudio ? IP_ZKW_RTSP_AUDIO : 0) != IP_ZKW_OK)
        return false;
    owner.port = port;
    if (const auto target = owner.target.lock())
        IP_ZKW_Play(port, target.get());
    if (owner.withAudio && owner.playSound)
        IP_ZKW_PlaySound(port);
    return true;
}

StreamProgress ProgressOf(const StreamOwner& owner)
{
    // When the player has RTSP statistics for the port, they decide: streaming is true, the port
    // counts as open once a session exists, and blocks are its video packets. Otherwise the SDK
    // fields are read.
    if (const auto rtsp = vx::player::RtspStatistics(owner.port.load()))
        return {true, rtsp->sessions > 0, rtsp->videoPackets};
    return {owner.realHandle.load() > 0, owner.port.load() > 0, owner.videoBlocks.load()};
}

void StopStream(StreamOwner& owner)
{
    // exchange(0) stops each handle and each port at most once, even when StopStream is called
    // again.
    if (const long handle = owner.realHandle.exchange(0); handle > 0)
        IP_NET_DVR_StopRealPlay(handle);
    if (const int32_t port = owner.port.exchange(0); port > 0)
        IP_ZKW_Stop(port);
}

} // namespace vx::video
