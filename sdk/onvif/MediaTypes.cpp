/*
 * Converts encoding names to and from the enum and chooses the main and sub stream profiles.
 */
#include "sdk/onvif/MediaTypes.h"

namespace vx::onvif {

VideoEncoding ParseVideoEncoding(std::string_view text)
{
    // Matching is exact and case-sensitive, so "h264" parses as Other.
    if (text == "H264")
        return VideoEncoding::H264;
    if (text == "H265")
        return VideoEncoding::H265;
    if (text == "JPEG")
        return VideoEncoding::Jpeg;
    if (text == "MPEG4")
        return VideoEncoding::Mpeg4;
    return VideoEncoding::Other;
}

const char* VideoEncodingName(VideoEncoding encoding)
{
    switch (encoding) {
    case VideoEncoding::Jpeg: return "JPEG";
    case VideoEncoding::Mpeg4: return "MPEG4";
    case VideoEncoding::H264: return "H264";
    case VideoEncoding::H265: return "H265";
    case VideoEncoding::Other: break;
    }
    // Other, and any value outside the cases, gives an empty name.
    return "";
}

StreamProfiles PickStreamProfiles(const std::vector<MediaProfile>& profiles)
{
    StreamProfiles picked;
    if (profiles.empty())
        return picked;
    // Both start as the first profile, so with one profile, or no other profile with an encoder,
    // sub equals main.
    picked.mainToken = picked.subToken = profiles.front().token;
    // The smallest picture among the others; a profile without an encoder tells no size.
    long long smallest = -1;
    for (size_t i = 1; i < profiles.size(); ++i) {
        if (!profiles[i].videoEncoder)
            continue;
        const VideoResolution r = profiles[i].videoEncoder->resolution;
        const long long area = static_cast<long long>(r.width) * r.height;
        // The first profile is never a sub candidate, and the strict less-than keeps the earliest
        // of equal areas.
        if (smallest < 0 || area < smallest) {
            smallest = area;
            picked.subToken = profiles[i].token;
        }
    }
    return picked;
}

} // namespace vx::onvif
