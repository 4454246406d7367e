#pragma once
// The request bodies of the media services, Media (http://www.onvif.org/ver10/media/wsdl,
// prefix trt) and Media2 (http://www.onvif.org/ver20/media/wsdl, prefix tr2), and their SOAP
// actions. Each body declares its service's prefix; BuildEnvelope declares tt.

#include "sdk/onvif/DeviceMessages.h"
#include "sdk/onvif/MediaTypes.h"

#include <string>

namespace vx::onvif {

// Media2 GetProfiles asks for every configuration (Type All); Media's carries them always.
DeviceRequest GetProfilesRequest(MediaVersion version);
// Media: StreamSetup RTP-Unicast over RTSP; Media2: Protocol RtspUnicast.
DeviceRequest GetStreamUriRequest(MediaVersion version, const std::string& profileToken);
DeviceRequest GetVideoEncoderConfigurationsRequest(MediaVersion version);
// Media: GetVideoEncoderConfiguration; Media2 has none and is asked GetVideoEncoderConfigurations
// with the ConfigurationToken.
DeviceRequest GetVideoEncoderConfigurationRequest(MediaVersion version, const std::string& configurationToken);
DeviceRequest GetVideoEncoderConfigurationOptionsRequest(MediaVersion version, const std::string& configurationToken);
// InvalidArgument without a token, or for an encoding Media cannot carry (H.265).
OnvifResult<DeviceRequest> SetVideoEncoderConfigurationRequest(MediaVersion version, const VideoEncoderConfig& config);
DeviceRequest GetOsdsRequest(MediaVersion version, const std::string& videoSourceConfigToken);
DeviceRequest GetOsdOptionsRequest(MediaVersion version, const std::string& videoSourceConfigToken);
// InvalidArgument without a token (SetOSD) or a video source configuration.
OnvifResult<DeviceRequest> SetOsdRequest(MediaVersion version, const OsdConfig& osd);
OnvifResult<DeviceRequest> CreateOsdRequest(MediaVersion version, const OsdConfig& osd);
DeviceRequest DeleteOsdRequest(MediaVersion version, const std::string& osdToken);

// The namespace and prefix of a media service.
const char* MediaNamespace(MediaVersion version);
const char* MediaPrefix(MediaVersion version);

} // namespace vx::onvif
