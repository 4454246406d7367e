// Fuzz target: a device's reply as the client reads it: the SOAP envelope (with its fault),
// every device-service and media-service reader (Media and Media2) on the body, and the same
// bytes as a ProbeMatches datagram. No
// input may crash a reader, and what is read stays within the library's bounds.

#include "sdk/onvif/DeviceReplies.h"
#include "sdk/onvif/DeviceSettings.h"
#include "sdk/onvif/MediaReplies.h"
#include "sdk/onvif/ProbeMessages.h"
#include "sdk/onvif/SoapEnvelope.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace vx::onvif;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    OnvifResult<ParsedEnvelope> envelope = ParseEnvelope(text);
    if (envelope.error.faultSubcodes.size() > 8)
        __builtin_trap();
    const pugi::xml_node body = envelope.value.content;
    ReadSystemDateAndTime(body);
    ReadCapabilities(body);
    ReadServices(body);
    ReadDeviceInformation(body);
    ReadNetworkInterfaces(body);
    ReadNetworkDefaultGateway(body);
    ReadSetNetworkInterfaces(body);
    ReadSystemReboot(body);
    ReadStartFirmwareUpgrade(body);
    ReadNtp(body);
    ReadUsers(body);
    for (const MediaVersion version : {MediaVersion::Media1, MediaVersion::Media2}) {
        const auto profiles = ReadProfiles(version, body);
        PickStreamProfiles(profiles.value);
        ReadStreamUri(version, body);
        ReadVideoEncoderConfigurations(version, body);
        ReadVideoEncoderConfiguration(version, body);
        ReadVideoEncoderOptions(version, body);
        ReadOsds(version, body);
        ReadOsdOptions(version, body);
        ReadCreateOsd(version, body);
    }
    const auto matches = ParseProbeMatches(text, "urn:uuid:00000000-0000-4000-8000-000000000000");
    if (matches.value.size() > 64)
        __builtin_trap();
    return 0;
}
