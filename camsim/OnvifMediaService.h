#pragma once
// The media services of one camera: Media (ver10, prefix trt) and Media2 (ver20, prefix tr2)
// answer the same questions in their own vocabulary: two profiles (main stream first, then
// the sub stream), their RTSP addresses, the video encoders and their options, and the text
// overlays (OnvifOsdCalls). Media cannot describe an H.265 encoder: a profile streaming H.265
// comes without its encoder there, which Media2 alone shows and changes.

#include "camsim/OnvifDeviceService.h"

#include <string>

namespace vx::camsim {

enum class MediaVersion { Media1, Media2 };

inline constexpr const char* MediaServicePath = "/onvif/media_service";
inline constexpr const char* Media2ServicePath = "/onvif/media2_service";

// The Media element of GetCapabilities (tt:Media with its XAddr).
std::string MediaCapabilities(const OnvifEndpoints& endpoints);
// The GetServices entries of both media services.
std::string MediaServiceEntries(const OnvifEndpoints& endpoints);

OnvifReply AnswerMediaCall(VirtualCamera& camera, NonceLedger& nonces, const SoapMessage& request, MediaVersion version,
                           const OnvifEndpoints& endpoints, uint32_t now);

// The profile of each stream and its encoder's configuration token.
const char* ProfileToken(size_t stream);
const char* EncoderToken(size_t stream);
inline constexpr const char* VideoSourceConfigToken = "VideoSourceConfig_1";
inline constexpr const char* VideoSourceToken = "VideoSource_1";

} // namespace vx::camsim
