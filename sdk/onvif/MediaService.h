#pragma once
// The media service of one camera, Media2 where the camera offers it and Media otherwise: its
// profiles and their stream addresses, video encoders and their options, and text overlays.
// Calls run one at a time on the session's connection; a stop token given at construction
// cancels the running call. Take the clock offset from the device service's
// GetSystemDateAndTime (setClockOffset) so the camera accepts the tokens.

#include "sdk/onvif/DeviceMessages.h"
#include "sdk/onvif/MediaTypes.h"
#include "sdk/onvif/OnvifTypes.h"
#include "sdk/onvif/SoapClient.h"

#include <chrono>
#include <stop_token>
#include <string>
#include <vector>

namespace vx::onvif {

struct MediaEndpoint {
    MediaVersion version = MediaVersion::Media1;
    std::string url;
};

// Media2 when GetServices lists it, else Media; UnexpectedReply when it lists neither.
OnvifResult<MediaEndpoint> ChooseMediaEndpoint(const ServiceDirectory& services);

class MediaService {
public:
    MediaService(HttpSession& http, MediaEndpoint endpoint, Credentials credentials, std::stop_token stop = {});

    MediaVersion version() const { return m_endpoint.version; }
    const std::string& url() const { return m_endpoint.url; }
    void setClockOffset(std::chrono::seconds offset) { m_soap.setClockOffset(offset); }

    OnvifResult<std::vector<MediaProfile>> getProfiles();
    // The main stream (first profile) and the sub stream (smallest resolution).
    OnvifResult<StreamProfiles> pickStreams();
    // RTSP over unicast.
    OnvifResult<std::string> getStreamUri(const std::string& profileToken);
    OnvifResult<std::vector<VideoEncoderConfig>> getVideoEncoderConfigurations();
    OnvifResult<VideoEncoderConfig> getVideoEncoderConfiguration(const std::string& configurationToken);
    // One entry per encoding; an empty token asks for the device's general options.
    OnvifResult<std::vector<VideoEncoderOptions>> getVideoEncoderConfigurationOptions(const std::string& configurationToken);
    OnvifError setVideoEncoderConfiguration(const VideoEncoderConfig& config);
    // Every overlay, or those of one video source configuration.
    OnvifResult<std::vector<OsdConfig>> getOsds(const std::string& videoSourceConfigToken = {});
    OnvifResult<OsdOptions> getOsdOptions(const std::string& videoSourceConfigToken);
    OnvifError setOsd(const OsdConfig& osd);
    // The new overlay's token.
    OnvifResult<std::string> createOsd(const OsdConfig& osd);
    OnvifError deleteOsd(const std::string& osdToken);

private:
    template <class T, class Read>
    OnvifResult<T> invoke(const OnvifResult<DeviceRequest>& request, Read&& read);
    OnvifError invokeEmpty(const OnvifResult<DeviceRequest>& request, const char* operation);

    SoapClient m_soap;
    MediaEndpoint m_endpoint;
    std::stop_token m_stop;
};

} // namespace vx::onvif
