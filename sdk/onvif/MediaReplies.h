#pragma once
// Reading the media services' responses, Media or Media2 as `version` says: each function takes
// the element inside the SOAP Body and returns the struct, or UnexpectedReply when the element
// is not the operation's response in that service's namespace or lacks what the call needs.

#include "sdk/onvif/MediaTypes.h"
#include "sdk/onvif/OnvifError.h"

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace vx::onvif {

OnvifResult<std::vector<MediaProfile>> ReadProfiles(MediaVersion version, pugi::xml_node response);
OnvifResult<std::string> ReadStreamUri(MediaVersion version, pugi::xml_node response);
OnvifResult<std::vector<VideoEncoderConfig>> ReadVideoEncoderConfigurations(MediaVersion version, pugi::xml_node response);
// Media: GetVideoEncoderConfigurationResponse; Media2: the first of GetVideoEncoderConfigurationsResponse.
OnvifResult<VideoEncoderConfig> ReadVideoEncoderConfiguration(MediaVersion version, pugi::xml_node response);
// One entry per encoding the device offers.
OnvifResult<std::vector<VideoEncoderOptions>> ReadVideoEncoderOptions(MediaVersion version, pugi::xml_node response);
OnvifResult<std::vector<OsdConfig>> ReadOsds(MediaVersion version, pugi::xml_node response);
OnvifResult<OsdOptions> ReadOsdOptions(MediaVersion version, pugi::xml_node response);
// The token the device gave the new overlay.
OnvifResult<std::string> ReadCreateOsd(MediaVersion version, pugi::xml_node response);
// Operations whose response carries nothing.
OnvifError ReadMediaEmptyResponse(MediaVersion version, pugi::xml_node response, const char* operation);

} // namespace vx::onvif
