/*
 * Applies some configuration sections through ONVIF calls instead of SDK documents.
 * ApplyOnvifSection sends a reply flag to the overlay title, video encoder, clock or admin account
 * handler; every other flag is reported as not carried. Each handler sets values through an
 * OnvifLink and marks the result accepted once the camera takes them. When readBack is set, it
 * then reads the values again and records the first differing attribute path. OnvifLink owns the
 * HTTP session and rebuilds its device and media services whenever open() learns the media
 * endpoint or useCredentials() changes the login. The media service exists only after open() has
 * chosen a media endpoint.
 */
#include "config/OnvifSectionCalls.h"

#include "config/OnvifSectionMap.h"
#include "platform/CodePage.h"

#include <algorithm>

namespace vx::config {

using vx::access::Verification;
using vx::onvif::OnvifError;

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A call the camera does not know reads as "the camera offers nothing for it".
bool NotOffered(const OnvifError& error)
{
    return error.hasOnvifSubcode("ActionNotSupported") || error.hasOnvifSubcode("NoConfig");
}

// A refused or unanswered call: the section failed (the row says "<label>失败"; the camera's
// fault has no place in the outcome, whose answer is the SDK's reply code).
OnvifSectionResult Refused(const OnvifError&)
{
    return {};
}

// carried = false means this path does not handle the section at all, which is not the same as a
// refusal.
OnvifSectionResult NotCarried()
{
    OnvifSectionResult result;
    result.carried = false;
    return result;
}

// An empty path means the read-back matched: "" gives Verified, and "Overlay.TitleOverlay.Title"
// gives Differs with that path.
void Differs(OnvifSectionResult& result, std::string attribute)
{
    result.verification = attribute.empty() ? Verification::Verified : Verification::Differs;
    result.differing = std::move(attribute);
}

// The title: the first plain-text overlay of the main profile's video source takes the text
// (and the corner, when the page names one the camera offers); a camera with none gets one.
OnvifSectionResult ApplyOverlay(OnvifLink& link, const vx::settings::ConfigSettings& block, bool readBack)
{
    // No media service exists when open() found no media endpoint, so the title is not carried.
    vx::onvif::MediaService* media = link.media();
    if (!media)
        return NotCarried();
    const auto profiles = media->getProfiles();
    if (!profiles.ok())
        return Refused(profiles.error);
    if (profiles.value.empty())
        return NotCarried();
    // Only the first profile's video source is used.
    const std::string source = profiles.value.front().videoSourceConfigToken;
    const auto options = media->getOsdOptions(source);
    if (!options.ok())
        return NotOffered(options.error) ? NotCarried() : Refused(options.error);
    const vx::onvif::OsdOptions& offered = options.value;
    // An empty type list counts as no restriction. The camera must allow plain text and at least
    // one plain-text OSD.
    const bool text = (offered.types.empty() || Contains(offered.types, "Text")) &&
                      (offered.textTypes.empty() || Contains(offered.textTypes, "Plain"));
    if (!text || offered.maxPlainText == 0)
        return NotCarried();
    const auto osds = media->getOsds(source);
    if (!osds.ok())
        return Refused(osds.error);

    OnvifSectionResult result;
    // The first existing plain-text OSD is reused with its token and position. Otherwise a new one
    // is prepared with no token, placed at the first offered position or at UpperLeft.
    const auto existing = std::find_if(osds.value.begin(), osds.value.end(), [](const vx::onvif::OsdConfig& osd) {
        return osd.type == "Text" && osd.textType == "Plain";
    });
    vx::onvif::OsdConfig title;
    if (existing != osds.value.end()) {
        title = *existing;
    } else {
        title.videoSourceConfigToken = source;
        title.position = offered.positions.empty() ? "UpperLeft" : offered.positions.front();
    }
    // The stored title is converted from the code page to UTF-8 for the camera.
    title.plainText = vx::platform::AnsiToUtf8(vx::platform::FieldText(block.overlay.Title));
    // A corner the camera does not offer keeps the earlier position and lists PosX and PosY as
    // uncarried, but the text is still set.
    if (const std::optional<std::string> corner = OsdPositionOf(block.overlay.titlePosition)) {
        if (offered.positions.empty() || Contains(offered.positions, *corner))
            title.position = *corner;
        else
            result.uncarried = {"Overlay.TitleOverlay.PosX", "Overlay.TitleOverlay.PosY"};
    }
    // An empty token means a new OSD. createOsd returns its token, which the read-back needs to
    // find it.
    if (title.token.empty()) {
        const auto created = media->createOsd(title);
        if (!created.ok())
            return Refused(created.error);
        title.token = created.value;
    } else if (const OnvifError set = media->setOsd(title); !set.ok()) {
        return Refused(set);
    }
    result.accepted = true;
    if (!readBack)
        return result;
    const auto back = media->getOsds(source);
    // The read-back looks the OSD up by token. A failed call gives Unanswered with no path, and a
    // missing OSD gives Differs on the whole TitleOverlay. The text is compared before the
    // position, and a position mismatch is reported as PosX only.
    const auto stored = back.ok() ? std::find_if(back.value.begin(), back.value.end(),
                                                 [&](const vx::onvif::OsdConfig& osd) { return osd.token == title.token; })
                                  : back.value.end();
    if (stored == back.value.end()) {
        result.verification = back.ok() ? Verification::Differs : Verification::Unanswered;
        result.differing = back.ok() ? "Overlay.TitleOverlay" : "";
        return result;
    }
    // A camera with a short overlay line keeps the title cut and still answers success.
    Differs(result, stored->plainText != title.plainText ? "Overlay.TitleOverlay.Title"
                    : stored->position != title.position ? "Overlay.TitleOverlay.PosX"
                                                         : "");
    return result;
}

// The encoder of one profile: its options, then the configuration within them, then read back.
bool ApplyEncoder(vx::onvif::MediaService& media, const vx::onvif::VideoEncoderConfig& current,
                  const EncodeStream& stream, int baseProfile, bool readBack, OnvifSectionResult& result)
{
    // Options are fetched per encoder token. EncoderTarget builds the configuration from them and
    // may add to result.uncarried.
    const auto options = media.getVideoEncoderConfigurationOptions(current.token);
    if (!options.ok()) {
        result = Refused(options.error);
        return false;
    }
    const vx::onvif::VideoEncoderConfig target =
        EncoderTarget(stream, baseProfile, current, options.value, result.uncarried);
    // A refusal replaces the whole result, which discards what an earlier stream had recorded.
    if (const OnvifError set = media.setVideoEncoderConfiguration(target); !set.ok()) {
        result = Refused(set);
        return false;
    }
    result.accepted = true;
    if (!readBack)
        return true;
    // An unanswered read-back returns false, so ApplyEncode stops before the sub stream. The
    // function returns true only when nothing differs or nothing was read back.
    const auto back = media.getVideoEncoderConfiguration(target.token);
    if (!back.ok()) {
        result.verification = Verification::Unanswered;
        return false;
    }
    const std::string difference = EncoderDifference(target, back.value);
    Differs(result, difference);
    return difference.empty();
}

// The main stream's encoder is the first profile's, the sub stream's that of the profile of
// smallest resolution (the streams the tool plays).
OnvifSectionResult ApplyEncode(OnvifLink& link, const vx::settings::ConfigSettings& block, bool readBack)
{
    vx::onvif::MediaService* media = link.media();
    if (!media)
        return NotCarried();
    const auto profiles = media->getProfiles();
    if (!profiles.ok())
        return Refused(profiles.error);
    // encoderOf returns a profile only when it has a video encoder, so a profile without one
    // counts as absent.
    const vx::onvif::StreamProfiles streams = vx::onvif::PickStreamProfiles(profiles.value);
    const auto encoderOf = [&](const std::string& token) -> const vx::onvif::MediaProfile* {
        for (const vx::onvif::MediaProfile& profile : profiles.value)
            if (profile.token == token && profile.videoEncoder)
                return &profile;
        return nullptr;
    };
    const vx::onvif::MediaProfile* main = encoderOf(streams.mainToken);
    // When both tokens are the same, the sub stream is treated as absent and listed as uncarried.
    const vx::onvif::MediaProfile* sub = streams.subToken == streams.mainToken ? nullptr : encoderOf(streams.subToken);
    // Media cannot describe an H.265 encoder: such a stream is left as it is.
    if (!main && !sub)
        return NotCarried();
    OnvifSectionResult result;
    // Starts as Verified when reading back, and each ApplyEncoder may lower it; otherwise it is
    // NotRead.
    result.verification = readBack ? Verification::Verified : Verification::NotRead;
    if (!main)
        result.uncarried.push_back("Encode.EncodeConfig.Stream1");
    if (!sub)
        result.uncarried.push_back("Encode.EncodeConfig.Stream2");
    // Main first, then sub. The first failure returns at once, so the sub stream is not attempted
    // after the main stream fails.
    for (const auto& [profile, stream] : {std::pair{main, MainStreamOf(block.encode)}, std::pair{sub, SubStreamOf(block.encode)}}) {
        if (profile && !ApplyEncoder(*media, *profile->videoEncoder, stream, block.encode.EncodeProfile, readBack, result))
            return result;
    }
    return result;
}

std::string NtpType(const std::string& server)
{
    int parts = 0;
    // The loop reads one part past the last dot, with the dot capped at the string's end, and
    // stops when at reaches size + 1. An empty part, such as one after a trailing dot, gives DNS.
    // stoi is only called on at most three digits.
    for (size_t at = 0; at <= server.size(); ++parts) {
        const size_t dot = std::min(server.find('.', at), server.size());
        const std::string part = server.substr(at, dot - at);
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(part) > 255)
            return "DNS";
        at = dot + 1;
    }
    return parts == 4 ? "IPv4" : "DNS";
}

// The zone (with its daylight-saving rule) and, for a manual clock with "set time", the
// page's device time; then the NTP server. Read back: the zone text and the servers.
OnvifSectionResult ApplyClock(OnvifLink& link, const vx::settings::ConfigSettings& block, bool readBack)
{
    const vx::settings::ClockSettings& clock = block.clock;
    OnvifSectionResult result;
    const std::optional<std::string> zone = PosixTimeZone(clock);
    std::optional<vx::onvif::UtcDateTime> utc;
    // The device time is sent only for timeMode 1 with setTime on. Subtracting the zone's east
    // offset from the local time gives UTC: 08:00 at +480 minutes becomes 00:00. An invalid date
    // leaves utc empty, so only the zone is sent.
    if (clock.timeMode == 1 && clock.setTime != 0) {
        // The page's time is local to the zone.
        const auto& t = clock.deviceTime;
        vx::onvif::UtcDateTime local{t.year, t.month, t.day, t.hour, t.minute, t.second};
        if (const auto at = vx::onvif::ToSystemTime(local))
            utc = vx::onvif::ToUtcDateTime(*at - std::chrono::minutes(TimeZoneEastMinutes(clock.timeZone)));
    }
    // The call is skipped when there is neither a zone nor a time. An absent zone is passed as "".
    if (zone || utc) {
        const OnvifError set = link.device().setSystemDateAndTime(utc, clock.dstEnable != 0, zone.value_or(""));
        if (!set.ok())
            return Refused(set);
    }
    const std::string server = vx::platform::AnsiToUtf8(vx::platform::FieldText(clock.ServerIP));
    std::vector<vx::onvif::NtpServer> servers;
    if (!server.empty())
        servers.push_back({NtpType(server), server});
    // NTP is always set, with the first argument false, which the read-back checks against
    // fromDhcp. An empty ServerIP sends an empty server list.
    if (const OnvifError set = link.device().setNtp(false, servers); !set.ok())
        return Refused(set);
    result.accepted = true;
    if (!readBack)
        return result;
    const auto time = link.device().getSystemDateAndTime();
    const auto ntp = link.device().getNtp();
    if (!time.ok() || !ntp.ok()) {
        result.verification = Verification::Unanswered;
        return result;
    }
    // The zone is checked only when one was sent. The NTP check requires DHCP off and exactly the
    // servers that were sent.
    Differs(result, zone && time.value.timeZone != *zone                      ? "TimeConfig.TimeZone"
                    : ntp.value.fromDhcp || !(ntp.value.manual == servers) ? "TimeConfig.NTPConfig.ServerIP"
                                                                            : "");
    return result;
}

// The admin password: SetUsers, proven by an authenticated call with the new password (a
// camera never hands a password back); the link then uses it.
OnvifSectionResult ApplyAccount(OnvifLink& link, const vx::settings::ConfigSettings& block,
                                std::optional<std::string>& newPassword)
{
    // The password is kept in code-page form for newPassword and converted to UTF-8 for the
    // camera.
    const std::string password = std::string(vx::platform::FieldText(block.account.Password));
    const vx::onvif::Credentials admin{"admin", vx::platform::AnsiToUtf8(password)};
    if (const OnvifError set = link.device().setUsers({{admin.user, admin.password, "Administrator"}}); !set.ok())
        return Refused(set);
    OnvifSectionResult result;
    result.accepted = true;
    // A separate session and device service log in with the new credentials and reuse the link's
    // clock offset.
    vx::onvif::HttpSession http{vx::onvif::HttpOptions{}};
    vx::onvif::DeviceService proof(http, link.device().url(), admin, link.stop());
    proof.setClockOffset(link.device().clockOffset());
    const auto information = proof.getDeviceInformation();
    // If the proof call fails, the password is reported as Differs, while accepted stays true.
    if (!information.ok()) {
        Differs(result, "UserConfig.Account.Password");
        return result;
    }
    result.verification = Verification::Verified;
    // Only the account the link logs in with follows; another one's password is not ours.
    if (link.credentials().user == admin.user) {
        link.useCredentials(admin);
        newPassword = password;
    }
    return result;
}

} // namespace

// The services are built at once, and the media service stays absent until open() finds an
// endpoint.
OnvifLink::OnvifLink(std::string deviceUrl, vx::onvif::Credentials credentials, std::stop_token stop)
    : m_url(std::move(deviceUrl)), m_credentials(std::move(credentials)), m_stop(stop), m_http(vx::onvif::HttpOptions{})
{
    makeServices();
}

void OnvifLink::makeServices()
{
    // The clock offset learnt so far carries over to the rebuilt services; the first build starts
    // from zero.
    const std::chrono::seconds offset = m_device ? m_device->clockOffset() : std::chrono::seconds{0};
    m_device = std::make_unique<vx::onvif::DeviceService>(m_http, m_url, m_credentials, m_stop);
    m_device->setClockOffset(offset);
    m_media.reset();
    if (m_mediaEndpoint) {
        m_media = std::make_unique<vx::onvif::MediaService>(m_http, *m_mediaEndpoint, m_credentials, m_stop);
        m_media->setClockOffset(offset);
    }
}

// Calls in order: date and time, then the service list to choose the media endpoint, then a
// rebuild. A device-information call through the rebuilt service decides success.
bool OnvifLink::open()
{
    if (!m_device->getSystemDateAndTime().ok())
        return false;
    const auto services = m_device->getServices();
    if (!services.ok())
        return false;
    // Without a usable endpoint the earlier one is kept (none on a first open), and the media
    // sections report not carried.
    if (const auto endpoint = vx::onvif::ChooseMediaEndpoint(services.value); endpoint.ok())
        m_mediaEndpoint = endpoint.value;
    makeServices();
    return m_device->getDeviceInformation().ok();
}

// Both services are rebuilt so that every later call uses the new login.
void OnvifLink::useCredentials(vx::onvif::Credentials credentials)
{
    m_credentials = std::move(credentials);
    makeServices();
}

OnvifSectionResult ApplyOnvifSection(OnvifLink& link, const vx::settings::ConfigSettings& block, ReplyFlag flag,
                                     bool readBack, std::optional<std::string>& newPassword)
{
    switch (flag) {
    case ReplyFlag::TimeAndTitle:
        return ApplyOverlay(link, block, readBack);
    case ReplyFlag::VideoEncoding:
        return ApplyEncode(link, block, readBack);
    case ReplyFlag::Clock:
        return ApplyClock(link, block, readBack);
    case ReplyFlag::Account: {
        OnvifSectionResult result = ApplyAccount(link, block, newPassword);
        // The account's verification comes from the proof call even without a read-back. Verified
        // becomes NotRead when readBack is off, and Differs is left as it is.
        if (!readBack && result.verification == Verification::Verified)
            result.verification = Verification::NotRead;
        return result;
    }
    // Every other section is not carried on the ONVIF path.
    default:
        return NotCarried();
    }
}

} // namespace vx::config
