/*
 * Decides whether a restarted camera is the one that was upgraded and runs the package's version.
 * JudgeRestartedCamera parses the device-information answer, then checks the serial number, then
 * the MAC, then the version through VersionShowsUpgrade. It stops at the first check that fails,
 * and the verdict names that step and attribute.
 */
#include "firmware/upgrade/RestartCheck.h"

#include "firmware/upgrade/DeviceInfoReply.h"
#include "firmware/upgrade/UpgradeSteps.h"

#include <algorithm>
#include <cctype>

namespace vx::upgrade {
namespace {

// Cameras write their MAC in either case ("00:1A:2B:.." and "00:1a:2b:..").
bool SameMac(std::string_view a, std::string_view b)
{
    // The sizes are compared first, so std::equal never reads past the end of b. Each char goes
    // through unsigned char because std::tolower is undefined for negative values other than EOF.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Builds an unverified verdict for the given step and attribute.
RestartVerdict Differs(std::string_view step, std::string_view attribute) { return {false, step, attribute}; }

} // namespace

bool VersionShowsUpgrade(std::string_view versionAfter, std::string_view versionBefore,
                         std::string_view packageVersion)
{
    if (versionAfter.empty())
        return false;
    // A named package version is the only test. Example: before "V2", after "V2", package "V2"
    // gives true; after "V1" with package "V2" gives false, even though it differs from before.
    if (!packageVersion.empty())
        return versionAfter == packageVersion;
    return !versionBefore.empty() && versionAfter != versionBefore;
}

RestartVerdict JudgeRestartedCamera(const vx::access::ReadAnswer& deviceInfo, const RestartExpectation& expected,
                                    std::string_view versionAfter)
{
    // An unanswered or unparsed read leaves the attribute empty, which tells the caller the read
    // went unanswered.
    if (!deviceInfo.usable())
        return Differs(steps::Identity, {});
    const DeviceInfoIdentity identity = ParseDeviceInfoIdentity(deviceInfo.text);
    if (!identity.parsed)
        return Differs(steps::Identity, {});
    // An attribute the answer leaves out does not prove the identity either.
    if (!identity.serial || *identity.serial != expected.serial)
        return Differs(steps::Identity, "SerialNumber");
    if (!identity.mac || !SameMac(*identity.mac, expected.mac))
        return Differs(steps::Identity, "MAC");
    if (!VersionShowsUpgrade(versionAfter, expected.versionBefore, expected.packageVersion))
        return Differs(steps::VersionCompare, "FileSystemVersion");
    return {true, {}, {}};
}

} // namespace vx::upgrade
