/*
 * Builds the SDP that answers DESCRIBE for one camera stream. It has a session part with aggregate
 * control, a video section whose fmtp carries the loop's parameter sets, and an optional PCMU or
 * AAC audio section. The AAC fmtp sizes match the AU header that AppendAacAccessUnit writes.
 */
#include "camsim/RtspSdp.h"

#include "camsim/AnnexB.h"
#include "camsim/OnvifCredentials.h"

#include <cstdio>

namespace vx::camsim {
namespace {

std::string base64(const std::vector<uint8_t>& bytes)
{
    return Base64Encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string hex(const uint8_t* bytes, size_t size)
{
    // Writes two upper-case hex digits per byte, the form used for profile-level-id and the AAC
    // config.
    std::string out;
    char digits[3];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        out += digits;
    }
    return out;
}

std::string h264Format(const VideoLoop& video)
{
    std::string sets;
    std::string profile;
    for (const std::vector<uint8_t>& nal : video.parameterSets) {
        // An SPS (type 7) of at least four bytes supplies profile-level-id from the three bytes
        // after its NAL header. All sets go into sprop-parameter-sets in their stored order.
        if (H264NalType(nal) == 7 && nal.size() >= 4)
            profile = hex(nal.data() + 1, 3); // profile_idc, constraint flags, level_idc
        sets += (sets.empty() ? "" : ",") + base64(nal);
    }
    std::string format = "packetization-mode=1";
    if (!profile.empty())
        format += ";profile-level-id=" + profile;
    return format + ";sprop-parameter-sets=" + sets;
}

std::string h265Format(const VideoLoop& video)
{
    std::string vps, sps, pps;
    for (const std::vector<uint8_t>& nal : video.parameterSets) {
        // Type 32 is taken as a VPS and type 33 as an SPS; any other set is taken as a PPS.
        std::string& into = H265NalType(nal) == 32 ? vps : H265NalType(nal) == 33 ? sps : pps;
        into += (into.empty() ? "" : ",") + base64(nal);
    }
    return "sprop-vps=" + vps + ";sprop-sps=" + sps + ";sprop-pps=" + pps;
}

} // namespace

std::string BuildSdp(const SdpInput& input)
{
    const VideoLoop& video = *input.video;
    const std::string pt = std::to_string(VideoPayloadType);
    std::string sdp = "v=0\r\n"
                      "o=- " + std::to_string(input.sessionId) + " 1 IN IP4 " + input.host + "\r\n"
                      "s=" + input.sessionName + "\r\n"
                      "c=IN IP4 " + input.host + "\r\n"
                      "t=0 0\r\n"
                      "a=control:*\r\n"
                      "a=range:npt=0-\r\n";
    sdp += "m=video 0 RTP/AVP " + pt + "\r\n";
    // An unusable stream keeps its video section and control line but loses the codec attributes,
    // and it gets no audio section.
    if (!input.unusable) {
        const bool h265 = video.codec == VideoCodec::H265;
        sdp += "a=rtpmap:" + pt + (h265 ? " H265/90000\r\n" : " H264/90000\r\n");
        sdp += "a=fmtp:" + pt + " " + (h265 ? h265Format(video) : h264Format(video)) + "\r\n";
        sdp += "a=framerate:" + std::to_string(video.format.frameRateNum) + "\r\n";
    }
    sdp += "a=control:" + std::string(VideoTrackName) + "\r\n";
    if (input.unusable)
        return sdp;
    if (input.audio == AudioCodec::Pcmu) {
        sdp += "m=audio 0 RTP/AVP 0\r\n"
               "a=rtpmap:0 PCMU/8000\r\n";
        sdp += "a=control:" + std::string(AudioTrackName) + "\r\n";
    } else if (input.audio == AudioCodec::Aac && input.aac) {
        const AacLoop& aac = *input.aac;
        const std::string apt = std::to_string(AacPayloadType);
        sdp += "m=audio 0 RTP/AVP " + apt + "\r\n";
        sdp += "a=rtpmap:" + apt + " MPEG4-GENERIC/" + std::to_string(aac.sampleRate) + "/" +
               std::to_string(aac.channels) + "\r\n";
        // sizelength=13 and indexlength=3 match the 16-bit AU header of AppendAacAccessUnit.
        // config is the loop's config bytes in hex.
        sdp += "a=fmtp:" + apt +
               " streamtype=5;profile-level-id=1;mode=AAC-hbr;sizelength=13;indexlength=3;indexdeltalength=3;config=" +
               hex(aac.config.data(), aac.config.size()) + "\r\n";
        sdp += "a=control:" + std::string(AudioTrackName) + "\r\n";
    }
    return sdp;
}

} // namespace vx::camsim
