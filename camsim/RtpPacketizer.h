#pragma once
// RTP packets of the simulator's RTSP streams, framed for RTSP's interleaved TCP transport
// ('$', channel, length, packet): H.264 (single NAL unit or FU-A fragments), H.265 (single NAL
// unit or FU fragments), AAC in the AAC-hbr mode of mpeg4-generic (one access unit per packet)
// and G.711 mu-law (one block per packet).

#include "camsim/OnvifSettings.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vx::camsim {

// Payload bytes per packet at most, so that the packets fit an Ethernet frame as a camera's
// would (interleaved TCP itself would take up to 64 KiB).
constexpr size_t MaxRtpPayload = 1400;

struct RtpTrack {
    uint8_t channel = 0; // the interleaved channel of RTP (RTCP would be channel + 1)
    uint8_t payloadType = 96;
    uint32_t ssrc = 0;
    uint16_t sequence = 0; // of the next packet
};

// One access unit (Annex B) in as many packets as it takes; the marker bit on its last.
void AppendVideoAccessUnit(std::vector<uint8_t>& out, RtpTrack& track, VideoCodec codec, uint32_t timestamp,
                           std::span<const uint8_t> accessUnit);
// One AAC access unit with its AU header (13 bits size, 3 bits index).
void AppendAacAccessUnit(std::vector<uint8_t>& out, RtpTrack& track, uint32_t timestamp,
                         std::span<const uint8_t> frame);
// G.711 samples as they are.
void AppendPcmuBlock(std::vector<uint8_t>& out, RtpTrack& track, uint32_t timestamp,
                     std::span<const uint8_t> samples);

} // namespace vx::camsim
