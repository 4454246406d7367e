#pragma once
// The carried sections over one ONVIF camera: each sets what maps (OnvifSectionMap) and, with
// the read-back on, reads it back through a separate request and compares. The camera's own
// limits show there: a title it stores cut, an encoder value it rounds.
//
// Thread: the run's ONVIF worker thread serving the device; every call is bounded by the
// HTTP session's timeouts and ends early on the stop token.

#include "access/CommandOutcome.h"
#include "config/ReplyFlags.h"
#include "sdk/onvif/Credentials.h"
#include "sdk/onvif/DeviceService.h"
#include "sdk/onvif/HttpSession.h"
#include "sdk/onvif/MediaService.h"
#include "settings/ConfigSettings.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace vx::config {

// One camera's services with the account the device record holds.
class OnvifLink {
public:
    OnvifLink(std::string deviceUrl, vx::onvif::Credentials credentials, std::stop_token stop);

    // GetSystemDateAndTime (the clock offset of the tokens), GetServices (where the media
    // service is) and GetDeviceInformation (the account is taken): the ONVIF login.
    bool open();
    vx::onvif::DeviceService& device() { return *m_device; }
    // Media2 where the camera offers it, else Media; null when it offers neither.
    vx::onvif::MediaService* media() { return m_media.get(); }
    // After the camera took a new password: the services send it from now on.
    void useCredentials(vx::onvif::Credentials credentials);
    const vx::onvif::Credentials& credentials() const { return m_credentials; }
    std::stop_token stop() const { return m_stop; }

private:
    void makeServices();

    std::string m_url;
    vx::onvif::Credentials m_credentials;
    std::stop_token m_stop;
    vx::onvif::HttpSession m_http;
    std::optional<vx::onvif::MediaEndpoint> m_mediaEndpoint;
    std::unique_ptr<vx::onvif::DeviceService> m_device;
    std::unique_ptr<vx::onvif::MediaService> m_media;
};

// What became of one carried section.
struct OnvifSectionResult {
    bool carried = true;   // false: the camera offers nothing the section maps to ("不支持")
    bool accepted = false; // every set call was taken
    vx::access::Verification verification = vx::access::Verification::NotRead;
    std::string differing;              // Differs: the first attribute read back different
    std::vector<std::string> uncarried; // attributes the camera could not take as asked

    bool readBackFailed() const
    {
        return verification == vx::access::Verification::Differs ||
               verification == vx::access::Verification::Unanswered;
    }
    bool succeeded() const { return carried && accepted && !readBackFailed(); }
};

// The section of `flag` (one OnvifCarries names). The account section, once its new password
// logged in, switches `link` to it; `newPassword` then holds it (as the block holds it).
OnvifSectionResult ApplyOnvifSection(OnvifLink& link, const vx::settings::ConfigSettings& block, ReplyFlag flag,
                                     bool readBack, std::optional<std::string>& newPassword);

} // namespace vx::config
