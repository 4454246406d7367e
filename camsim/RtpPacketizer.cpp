/*
 * Frames media into RTP packets for RTSP interleaved TCP and appends them to the caller's byte
 * vector. Every packet goes through appendPacket, which writes the interleave prefix and the RTP
 * header and advances the track's sequence number. Callers therefore keep one RtpTrack per stream
 * across calls. Video access units are split into NAL units: units up to MaxRtpPayload travel
 * whole, and larger ones go through appendFragments.
 */
#include "camsim/RtpPacketizer.h"

#include "camsim/AnnexB.h"

#include <algorithm>

namespace vx::camsim {
namespace {

constexpr uint8_t H264FuA = 28;
constexpr uint8_t H265Fu = 49;
constexpr uint8_t FuStart = 0x80;
constexpr uint8_t FuEnd = 0x40;

// '$', channel, length, the 12-byte header, then the payload's pieces in order.
void appendPacket(std::vector<uint8_t>& out, RtpTrack& track, uint32_t timestamp, bool marker,
                  std::span<const uint8_t> head, std::span<const uint8_t> body)
{
    // The length covers the 12-byte RTP header and the payload pieces and must fit the 16-bit
    // interleave field.
    const size_t length = 12 + head.size() + body.size();
    const uint8_t header[16] = {'$',
                                track.channel,
                                static_cast<uint8_t>(length >> 8),
                                static_cast<uint8_t>(length),
                                0x80, // version 2, no padding, extension or CSRC
                                static_cast<uint8_t>((marker ? 0x80 : 0) | track.payloadType),
                                static_cast<uint8_t>(track.sequence >> 8),
                                static_cast<uint8_t>(track.sequence),
                                static_cast<uint8_t>(timestamp >> 24),
                                static_cast<uint8_t>(timestamp >> 16),
                                static_cast<uint8_t>(timestamp >> 8),
                                static_cast<uint8_t>(timestamp),
                                static_cast<uint8_t>(track.ssrc >> 24),
                                static_cast<uint8_t>(track.ssrc >> 16),
                                static_cast<uint8_t>(track.ssrc >> 8),
                                static_cast<uint8_t>(track.ssrc)};
    out.insert(out.end(), header, header + sizeof header);
    out.insert(out.end(), head.begin(), head.end());
    out.insert(out.end(), body.begin(), body.end());
    // sequence is a uint16_t, so it wraps from 65535 to 0.
    ++track.sequence;
}

// A unit too large for one packet, in fragments: H.264 FU-A (one byte of unit header, one of
// FU header), H.265 FU (two bytes of payload header, one of FU header).
void appendFragments(std::vector<uint8_t>& out, RtpTrack& track, VideoCodec codec, uint32_t timestamp,
                     std::span<const uint8_t> nal, bool lastUnit)
{
    const bool h265 = codec == VideoCodec::H265;
    const size_t unitHeader = h265 ? 2 : 1;
    uint8_t head[3];
    size_t headSize = 0;
    uint8_t type = 0;
    if (h265) {
        // The H.265 FU payload header keeps the F bit and the top LayerId bit of the unit's first
        // byte and puts type 49 in the six type bits. The second byte is copied unchanged.
        head[0] = static_cast<uint8_t>((nal[0] & 0x81) | (H265Fu << 1));
        head[1] = nal[1];
        type = static_cast<uint8_t>(H265NalType(nal));
        headSize = 3;
    } else {
        // The FU-A indicator keeps the unit's F and NRI bits and carries type 28.
        head[0] = static_cast<uint8_t>((nal[0] & 0xE0) | H264FuA);
        type = static_cast<uint8_t>(H264NalType(nal));
        headSize = 2;
    }
    // The unit's own header is not sent; its type travels in each FU header instead. Example: a
    // 3000-byte H.264 unit leaves 2999 bytes, which are sent with room 1398 as 1398 + 1398 + 203.
    std::span<const uint8_t> rest = nal.subspan(unitHeader);
    const size_t room = MaxRtpPayload - headSize;
    bool first = true;
    while (!rest.empty()) {
        const size_t take = std::min(room, rest.size());
        const bool last = take == rest.size();
        head[headSize - 1] = static_cast<uint8_t>((first ? FuStart : 0) | (last ? FuEnd : 0) | type);
        // Only the final fragment of the access unit's last NAL unit carries the marker.
        appendPacket(out, track, timestamp, last && lastUnit, std::span<const uint8_t>(head, headSize),
                     rest.first(take));
        rest = rest.subspan(take);
        first = false;
    }
}

} // namespace

void AppendVideoAccessUnit(std::vector<uint8_t>& out, RtpTrack& track, VideoCodec codec, uint32_t timestamp,
                           std::span<const uint8_t> accessUnit)
{
    const std::vector<std::span<const uint8_t>> units = SplitAnnexB(accessUnit);
    const size_t unitHeader = codec == VideoCodec::H265 ? 2 : 1;
    for (size_t i = 0; i < units.size(); ++i) {
        const bool last = i + 1 == units.size();
        // Every unit takes the access unit's timestamp, and the last unit, whole or fragmented,
        // carries the marker.
        if (units[i].size() <= MaxRtpPayload)
            appendPacket(out, track, timestamp, last, {}, units[i]);
        else if (units[i].size() > unitHeader)
            appendFragments(out, track, codec, timestamp, units[i], last);
    }
}

void AppendAacAccessUnit(std::vector<uint8_t>& out, RtpTrack& track, uint32_t timestamp,
                         std::span<const uint8_t> frame)
{
    const size_t size = std::min<size_t>(frame.size(), 0x1FFF); // 13 bits of size
    // Example: a 371-byte frame gives the size bytes 0x0B and 0x98 (371 = 11·32 + 19, and 19 << 3
    // = 152) with AU index 0. Frames longer than 8191 bytes are cut to 8191.
    const uint8_t head[4] = {0x00, 0x10, // 16 bits of AU headers
                             static_cast<uint8_t>(size >> 5), static_cast<uint8_t>((size & 0x1F) << 3)};
    appendPacket(out, track, timestamp, true, head, frame.first(size));
}

void AppendPcmuBlock(std::vector<uint8_t>& out, RtpTrack& track, uint32_t timestamp,
                     std::span<const uint8_t> samples)
{
    appendPacket(out, track, timestamp, false, {}, samples); // continuous sound: no talk spurt starts
}

} // namespace vx::camsim
