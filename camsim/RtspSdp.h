#pragma once
// The session description a camera's RTSP stream gives on DESCRIBE: the video track (H.264 with
// sprop-parameter-sets, or H.265 with sprop-vps/sps/pps), payload type 96, clock 90 kHz, and
// where the camera sends sound an audio track (G.711 mu-law, payload type 0; or AAC-hbr
// mpeg4-generic, payload type 97, clock the sample rate). Tracks are addressed relative to the
// stream's address (Content-Base): "track1" the video, "track2" the sound.

#include "camsim/AacTone.h"
#include "camsim/MediaLoops.h"
#include "camsim/OnvifSettings.h"

#include <string>

namespace vx::camsim {

inline constexpr const char* VideoTrackName = "track1";
inline constexpr const char* AudioTrackName = "track2";
constexpr uint8_t VideoPayloadType = 96;
constexpr uint8_t AacPayloadType = 97;
constexpr uint8_t PcmuPayloadType = 0;
constexpr uint32_t VideoClockRate = 90000;

struct SdpInput {
    const VideoLoop* video = nullptr;
    AudioCodec audio = AudioCodec::None;
    const AacLoop* aac = nullptr; // with AudioCodec::Aac
    std::string host;             // the server's address, for o= and c=
    std::string sessionName;      // s=
    uint64_t sessionId = 0;
    bool unusable = false;        // the rtsp-bad-sdp fault: a video line with no encoding named
};

std::string BuildSdp(const SdpInput& input);

} // namespace vx::camsim
