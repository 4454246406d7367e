#pragma once
// One ONVIF device's firmware upgrade through its device service:
//
//   GetSystemDateAndTime (its clock for the security header), GetDeviceInformation (the
//   version and serial number before) -> GetServices with capabilities, else GetCapabilities:
//   HttpFirmwareUpgrade offered, or the device is not supported -> StartFirmwareUpgrade (the
//   UploadUri under the loopback guard, the UploadDelay bounded) -> the file POSTed to the
//   UploadUri after the delay, streamed from disk, with its progress -> the device's answer to
//   the upload (200 accepted; a refusal names its reason) -> the device away and back,
//   polled once a second within its ExpectedDownTime and a margin -> GetDeviceInformation: the
//   same serial number, and the version the file names (or, for a file that names none, a
//   version other than the one before).
//
// Runs on the calling thread and waits only on the device (every call bounded by the HTTP
// session's timeouts, every pause by the stop token). Reports through callbacks on that thread.

#include "access/CommandOutcome.h"
#include "sdk/onvif/Credentials.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

namespace vx::upgrade {

struct OnvifUpgradeLimits {
    // A device asking for a longer wait before the upload is not waited for.
    std::chrono::seconds maxUploadDelay{120};
    // The device's ExpectedDownTime is believed up to this much...
    std::chrono::seconds maxExpectedDownTime{600};
    // ...and waited for with this margin before it counts as not back.
    std::chrono::seconds returnMargin{120};
    // Nominal ms between two looks at a restarting device.
    uint32_t pollMs = 1000;
};

struct OnvifUpgradeTarget {
    std::string deviceUrl;
    vx::onvif::Credentials credentials;
};

struct OnvifUpgradeImage {
    std::string path;
    std::string namedVersion; // OnvifImageVersion.h; empty when the file names none
};

// What the row and the step events show as the upgrade goes (the device's worker thread).
struct OnvifUpgradeProgress {
    std::function<void(std::string_view step, vx::access::StepState state)> step;
    std::function<void(const QString& text)> text;
    std::function<void(const std::string& version)> versionBefore;
    std::function<void(const std::string& version)> versionAfter;
};

enum class OnvifUpgradeEnd {
    Upgraded,     // back with the expected version and its own serial number
    NotSupported, // the device offers no HttpFirmwareUpgrade
    Failed,       // at `step`, with `text`
    Differs,      // back, but `attribute` is not what the upgrade expects (failed at `step`)
};

struct OnvifUpgradeResult {
    OnvifUpgradeEnd end = OnvifUpgradeEnd::Failed;
    std::string_view step;
    std::string_view attribute;
    QString text; // Failed: the row's text
};

OnvifUpgradeResult UpgradeOnvifDevice(const OnvifUpgradeTarget& target, const OnvifUpgradeImage& image,
                                      const OnvifUpgradeLimits& limits, const OnvifUpgradeProgress& progress,
                                      std::stop_token stop);

} // namespace vx::upgrade
