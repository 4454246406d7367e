#pragma once
// The batch device settings: one setting of the settings block (the time and title overlay,
// the custom version text or the speaker/light ageing time) written to every ticked device,
// one device after another, each through the configuration transport (label, document, wait
// for the reply, label followed by "成功" or "失败"). No login step: a device without a
// session fails at the send. ONVIF devices take the overlay over their OSD, beside the SDK
// devices' sends (config/OnvifSections), and are left out as not supported for the others.
//
// Threads: the devices are chosen on the UI thread (they join the configuration run list, on
// which the reply callback finds them); the sends run on the command worker.

#include "access/CommandOutcome.h"
#include "access/DeviceList.h"
#include "config/ConfigTransport.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::access {
class RowUpdatePoster;
}
namespace vx::discovery {
class DeviceTable;
}

namespace vx::batch {

// After each overlay send: the camera redraws its overlay before the next device is written.
inline constexpr uint32_t OverlayPauseMs = 500;

// The three settings with a pair of buttons in the main window.
enum class DeviceSetting { Overlay, ProductName, SpeakerLightAgeing };

// The configuration section that carries the setting.
const vx::config::ConfigSection& SectionOf(DeviceSetting setting);

// Whether ONVIF devices take the setting: the overlay's title (and its corner) goes through
// their media service's OSD; the product name and the ageing time have no ONVIF counterpart.
bool OnvifCarries(DeviceSetting setting);

// The custom version text (the product name) is at most this many characters.
inline constexpr int ProductNameMaxLength = 10;

// The speaker/light ageing time in minutes.
inline constexpr int AgeingMinutesMin = 1;
inline constexpr int AgeingMinutesMax = 1440;

// The ageing time as typed: its text without surrounding blanks when the decimal number it
// starts with (after an optional sign) lies in 1 to 1440, the rest of the text kept as it is
// ("12abc" is 12 and stays "12abc"); nothing otherwise (no number counts as 0).
std::optional<std::string> AcceptedAgeingTime(std::string_view typed);

struct SettingDevices {
    std::vector<DevicePtr> devices;     // in row order
    std::vector<DevicePtr> conflicted;  // ticked devices that sat out for an address conflict
    std::vector<DevicePtr> unsupported; // ticked ONVIF devices: served over ONVIF when it carries the setting
};

// UI thread. Empties the command's list, then takes every ticked row's device in row order
// into it, leaving out the devices in an address conflict (their rows show "IP地址冲突") and the
// ONVIF devices (their rows show "不支持" unless ONVIF carries the setting).
SettingDevices CollectSettingDevices(vx::discovery::DeviceTable& table, vx::access::DeviceList& list,
                                     const vx::access::RowUpdatePoster& rows, DeviceSetting setting);

// Worker. Sends the section to each device in order (after an overlay, a pause of 500 ms) and
// records each device's outcome (a failure names the section's document root). Returns the
// number of devices that accepted it.
int SendSettingToDevices(const vx::config::RunContext& run, const std::vector<DevicePtr>& devices,
                         const vx::config::ConfigSection& section, vx::access::OutcomeLedger& outcomes);

// Worker. The setting over ONVIF devices (one OnvifCarries names), each set and read back over
// its services, OnvifSettingDevicesAtOnce at a time, and its outcome recorded. Returns the
// number of devices that took it.
inline constexpr size_t OnvifSettingDevicesAtOnce = 16;
int SendSettingToOnvifDevices(const vx::config::RunContext& run, const std::vector<DevicePtr>& devices,
                              DeviceSetting setting, vx::access::OutcomeLedger& outcomes);

} // namespace vx::batch
