/*
 * Holds the constant table of the 23 configuration sections and the lookups over it. The table is
 * stored in reply-flag order, so SectionOf indexes it directly by the flag, and compile-time
 * checks reject a row put out of place. FindSection scans the table by code or root. Each row
 * reaches its apply flag in any settings block through an accessor, which SectionApplied reads and
 * SetSectionApplied writes.
 */
#include "config/ConfigSections.h"

#include "resources/StringIds.h"

#include <charconv>

namespace vx::config {

using vx::settings::ConfigSettings;
namespace ids = vx::ids;

namespace {

// Instantiated once per settings record with the member pointer as template argument, so each
// table row stores a plain function pointer that returns the address of that record's `apply`
// field in the block it is given.
template <auto Record>
const int32_t* Apply(const ConfigSettings& block)
{
    return &(block.*Record).apply;
}

// A row's position must equal its flag's value. The last two rows have no apply flag, so
// SectionApplied is false for them and ApplyOrder leaves them out.
constexpr ConfigSection kSections[] = {
    {ReplyFlag::Ethernet, 325, "LANConfig", ids::CfgEthernet, 2048, AfterSuccess::RebootCountdown,
     Apply<&ConfigSettings::lan>, BuildLanDocument},
    {ReplyFlag::CloudPlatform, 335, "P2PConfig", ids::CfgCloudPlatform, 2048, AfterSuccess::None,
     Apply<&ConfigSettings::p2p>, BuildP2pDocument},
    {ReplyFlag::Ftp, 421, "FTPList", ids::CfgFtp, 2048, AfterSuccess::None, Apply<&ConfigSettings::ftp>,
     BuildFtpDocument},
    {ReplyFlag::Smtp, 422, "SMTPList", ids::CfgSmtp, 4096, AfterSuccess::None, Apply<&ConfigSettings::mail>,
     BuildSmtpDocument},
    {ReplyFlag::Streaming, 620, "MediaStreamConfig", ids::CfgStreaming, 1024, AfterSuccess::None,
     Apply<&ConfigSettings::stream>, BuildStreamDocument},
    {ReplyFlag::PlatformAccess, 670, "PlatformConfig", ids::CfgPlatformAccess, 1024, AfterSuccess::None,
     Apply<&ConfigSettings::platform>, BuildPlatformDocument},
    {ReplyFlag::Pptp, 334, "PPTPConfig", ids::CfgPptp, 1024, AfterSuccess::None, Apply<&ConfigSettings::pptp>,
     BuildPptpDocument},
    {ReplyFlag::Gb28181, 336, "GB28181", ids::CfgGb28181, 1024, AfterSuccess::None,
     Apply<&ConfigSettings::gb28181>, BuildGb28181Document},
    {ReplyFlag::VideoCapture, 524, "Video", ids::CfgVideoCapture, 2048, AfterSuccess::None,
     Apply<&ConfigSettings::capture>, BuildCaptureDocument},
    {ReplyFlag::TimeAndTitle, 525, "Overlay", ids::CfgTimeAndTitle, 2048, AfterSuccess::None,
     Apply<&ConfigSettings::overlay>, BuildOverlayDocument},
    {ReplyFlag::VideoEncoding, 523, "Encode", ids::CfgVideoEncoding, 2048, AfterSuccess::Countdown,
     Apply<&ConfigSettings::encode>, BuildEncodeDocument},
    {ReplyFlag::AudioEncoding, 522, "Audio", ids::CfgAudioEncoding, 1024, AfterSuccess::Countdown,
     Apply<&ConfigSettings::audioEncode>, BuildAudioEncodeDocument},
    {ReplyFlag::Snapshot, 526, "JpegConfig", ids::CfgSnapshot, 1024, AfterSuccess::Countdown,
     Apply<&ConfigSettings::jpeg>, BuildJpegDocument},
    {ReplyFlag::Volume, 527, "Capture", ids::CfgVolume, 1024, AfterSuccess::None, Apply<&ConfigSettings::volume>,
     BuildVolumeDocuments},
    {ReplyFlag::AudioLightBoard, 1200, "HardwareConfig", ids::CfgAudioLightBoard, 1024, AfterSuccess::None,
     Apply<&ConfigSettings::hardware>, BuildHardwareDocument},
    {ReplyFlag::PrivacyMask, 529, "Mask", ids::CfgPrivacyMask, 1024, AfterSuccess::Countdown,
     Apply<&ConfigSettings::mask>, BuildMaskDocument},
    {ReplyFlag::MotionDetection, 822, "MotionDetectAlarm", ids::CfgMotionDetection, 2048, AfterSuccess::None,
     Apply<&ConfigSettings::motion>, BuildMotionDocument},
    {ReplyFlag::Account, 223, "UserConfig", ids::CfgAccount, 2048, AfterSuccess::None,
     Apply<&ConfigSettings::account>, BuildAccountDocument},
    {ReplyFlag::Clock, 222, "TimeConfig", ids::CfgClock, 1024, AfterSuccess::None, Apply<&ConfigSettings::clock>,
     BuildClockDocuments},
    {ReplyFlag::Maintenance, 228, "MaintainConfig", ids::CfgMaintenance, 2048, AfterSuccess::None,
     Apply<&ConfigSettings::maintain>, BuildMaintainDocument},
    {ReplyFlag::DeviceLanguage, 227, "MiscConfig", ids::CfgDeviceLanguage, 1024, AfterSuccess::None,
     Apply<&ConfigSettings::language>, BuildLanguageDocument},
    {ReplyFlag::ProductName, 1099, "PRODUCT_NAME", ids::CfgProductName, 1024, AfterSuccess::None, nullptr,
     BuildProductNameDocument},
    {ReplyFlag::SpeakerLightAgeing, 555, "REQUEST_PARAM", ids::CfgSpeakerLightAgeing, 1024, AfterSuccess::None,
     nullptr, BuildAgeingDocument},
};
// A flag added to ReplyFlag without a matching row stops the build.
static_assert(std::size(kSections) == static_cast<size_t>(ReplyFlag::Count));

constexpr bool InFlagOrder()
{
    for (size_t i = 0; i < std::size(kSections); ++i)
        if (static_cast<size_t>(kSections[i].flag) != i)
            return false;
    return true;
}
static_assert(InFlagOrder(), "SectionOf indexes the table by the flag");

// The order in which a run sends the editor's sections, which differs from the table order.
// Ethernet, whose accepted reply reboots the camera, comes after every other section except
// AudioLightBoard and VideoCapture.
constexpr ReplyFlag kApplyOrder[] = {
    ReplyFlag::CloudPlatform,  ReplyFlag::Ftp,           ReplyFlag::Smtp,          ReplyFlag::Streaming,
    ReplyFlag::PlatformAccess, ReplyFlag::Pptp,          ReplyFlag::Gb28181,       ReplyFlag::TimeAndTitle,
    ReplyFlag::VideoEncoding,  ReplyFlag::AudioEncoding, ReplyFlag::Snapshot,      ReplyFlag::Volume,
    ReplyFlag::PrivacyMask,    ReplyFlag::MotionDetection, ReplyFlag::Account,     ReplyFlag::Clock,
    ReplyFlag::Maintenance,    ReplyFlag::DeviceLanguage, ReplyFlag::Ethernet,     ReplyFlag::AudioLightBoard,
    ReplyFlag::VideoCapture,
};
static_assert(std::size(kApplyOrder) == 21);

} // namespace

std::span<const ConfigSection> ConfigSections()
{
    return kSections;
}

// There is no range check, so `flag` must be a real section flag and never ReplyFlag::Count.
const ConfigSection& SectionOf(ReplyFlag flag)
{
    return kSections[static_cast<size_t>(flag)];
}

const ConfigSection* FindSection(std::string_view name)
{
    int code = 0;
    // The whole name must parse as a decimal int to count as a code. "523" matches the row with
    // code 523, while "523a", an empty name, or one too large for int falls back to the root
    // comparison, which then finds nothing.
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), code);
    const bool numeric = error == std::errc() && end == name.data() + name.size();
    // Codes and roots are each distinct in the table, so at most one row matches. The root
    // comparison is exact and case-sensitive.
    for (const ConfigSection& section : kSections)
        if ((numeric && section.code == code) || (!numeric && name == section.root))
            return &section;
    return nullptr;
}

std::span<const ReplyFlag> ApplyOrder()
{
    return kApplyOrder;
}

bool SectionApplied(const ConfigSettings& block, const ConfigSection& section)
{
    // Only the value 1 counts as applied; any other value, or a missing apply flag, gives false.
    return section.applyFlag && *section.applyFlag(block) == 1;
}

bool SetSectionApplied(ConfigSettings& block, const ConfigSection& section, bool applied)
{
    if (!section.applyFlag)
        return false;
    // The flag lies inside `block`, which the caller holds writable.
    *const_cast<int32_t*>(section.applyFlag(block)) = applied ? 1 : 0;
    return true;
}

SectionDocuments BuildSection(const ConfigSettings& block, const ConfigSection& section)
{
    SectionDocuments documents;
    // The builder may leave the documents empty, which the sender treats as nothing to send, or
    // for Volume as a failure.
    section.build(block, documents);
    return documents;
}

} // namespace vx::config
