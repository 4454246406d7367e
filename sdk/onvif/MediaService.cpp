/*
 * Chooses which media service to talk to and runs each media operation over SOAP with
 * UsernameToken authentication. Each public method builds its request with a MediaMessages builder
 * and hands it, with the matching reader, to invoke, which sends it to the endpoint's URL and
 * gives the reply content and the endpoint's version to the reader. Builders that can refuse their
 * input return an OnvifResult whose error comes back without anything being sent.
 */
#include "sdk/onvif/MediaService.h"

#include "sdk/onvif/MediaMessages.h"
#include "sdk/onvif/MediaReplies.h"
#include "sdk/onvif/ServiceCall.h"

namespace vx::onvif {

// Media2 is preferred whenever its address is known, even when Media is listed too.
OnvifResult<MediaEndpoint> ChooseMediaEndpoint(const ServiceDirectory& services)
{
    OnvifResult<MediaEndpoint> result;
    if (!services.media2XAddr.empty())
        result.value = {MediaVersion::Media2, services.media2XAddr};
    else if (!services.mediaXAddr.empty())
        result.value = {MediaVersion::Media1, services.mediaXAddr};
    else
        result.error = MakeError(OnvifStatus::UnexpectedReply, "the device offers no media service");
    return result;
}

MediaService::MediaService(HttpSession& http, MediaEndpoint endpoint, Credentials credentials, std::stop_token stop)
    : m_soap(http, std::move(credentials))
    , m_endpoint(std::move(endpoint))
    , m_stop(std::move(stop))
{
}

template <class T, class Read>
OnvifResult<T> MediaService::invoke(const OnvifResult<DeviceRequest>& request, Read&& read)
{
    // A request that failed to build is returned as its error before any call is made.
    if (!request.ok()) {
        OnvifResult<T> failed;
        failed.error = request.error;
        return failed;
    }
    const MediaVersion version = m_endpoint.version;
    // The reader may be any callable taking the version and the reply content, such as the Read
    // functions; the stop token given at construction goes along to CallService.
    return CallService<T>(m_soap, m_endpoint.url, request.value, Authentication::UsernameToken, m_stop,
                          [&](pugi::xml_node content) { return read(version, content); });
}

OnvifError MediaService::invokeEmpty(const OnvifResult<DeviceRequest>& request, const char* operation)
{
    // The empty-response check is wrapped as an OnvifResult<bool> so invoke can be reused; only
    // its error is kept.
    return invoke<bool>(request, [operation](MediaVersion version, pugi::xml_node content) {
               return OnvifResult<bool>{ReadMediaEmptyResponse(version, content, operation), true};
           }).error;
}

OnvifResult<std::vector<MediaProfile>> MediaService::getProfiles()
{
    // Builders that cannot fail are wrapped as {no error, request} to fit invoke's parameter.
    return invoke<std::vector<MediaProfile>>({{}, GetProfilesRequest(version())}, ReadProfiles);
}

OnvifResult<StreamProfiles> MediaService::pickStreams()
{
    OnvifResult<std::vector<MediaProfile>> profiles = getProfiles();
    OnvifResult<StreamProfiles> result;
    // An empty profile list is an error here although getProfiles accepts it; PickStreamProfiles
    // would otherwise return empty tokens.
    if (!profiles.ok())
        result.error = std::move(profiles.error);
    else if (profiles.value.empty())
        result.error = MakeError(OnvifStatus::UnexpectedReply, "the device has no media profile");
    else
        result.value = PickStreamProfiles(profiles.value);
    return result;
}

OnvifResult<std::string> MediaService::getStreamUri(const std::string& profileToken)
{
    return invoke<std::string>({{}, GetStreamUriRequest(version(), profileToken)}, ReadStreamUri);
}

OnvifResult<std::vector<VideoEncoderConfig>> MediaService::getVideoEncoderConfigurations()
{
    return invoke<std::vector<VideoEncoderConfig>>({{}, GetVideoEncoderConfigurationsRequest(version())},
                                                   ReadVideoEncoderConfigurations);
}

OnvifResult<VideoEncoderConfig> MediaService::getVideoEncoderConfiguration(const std::string& configurationToken)
{
    // On Media2 this sends the plural request with the token and returns its first entry.
    return invoke<VideoEncoderConfig>({{}, GetVideoEncoderConfigurationRequest(version(), configurationToken)},
                                      ReadVideoEncoderConfiguration);
}

OnvifResult<std::vector<VideoEncoderOptions>>
MediaService::getVideoEncoderConfigurationOptions(const std::string& configurationToken)
{
    return invoke<std::vector<VideoEncoderOptions>>(
        {{}, GetVideoEncoderConfigurationOptionsRequest(version(), configurationToken)}, ReadVideoEncoderOptions);
}

OnvifError MediaService::setVideoEncoderConfiguration(const VideoEncoderConfig& config)
{
    // The builder can refuse the config, without a token or with H.265 on Media, and that error
    // returns unsent.
    return invokeEmpty(SetVideoEncoderConfigurationRequest(version(), config), "SetVideoEncoderConfiguration");
}

OnvifResult<std::vector<OsdConfig>> MediaService::getOsds(const std::string& videoSourceConfigToken)
{
    return invoke<std::vector<OsdConfig>>({{}, GetOsdsRequest(version(), videoSourceConfigToken)}, ReadOsds);
}

OnvifResult<OsdOptions> MediaService::getOsdOptions(const std::string& videoSourceConfigToken)
{
    return invoke<OsdOptions>({{}, GetOsdOptionsRequest(version(), videoSourceConfigToken)}, ReadOsdOptions);
}

OnvifError MediaService::setOsd(const OsdConfig& osd) { return invokeEmpty(SetOsdRequest(version(), osd), "SetOSD"); }

OnvifResult<std::string> MediaService::createOsd(const OsdConfig& osd)
{
    // Unlike the other overlay calls, the result is the OSDToken the reply carries.
    return invoke<std::string>(CreateOsdRequest(version(), osd), ReadCreateOsd);
}

OnvifError MediaService::deleteOsd(const std::string& osdToken)
{
    return invokeEmpty({{}, DeleteOsdRequest(version(), osdToken)}, "DeleteOSD");
}

} // namespace vx::onvif
