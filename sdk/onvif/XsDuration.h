#pragma once
// xs:duration as ONVIF uses it for UploadDelay and ExpectedDownTime ("PT30S", "PT2M",
// "P0Y0M0DT0H1M30.5S"). Years and months have no fixed length; they are taken as 365 and 30
// days, which no device uses for a wait of seconds or minutes.

#include <chrono>
#include <optional>
#include <string_view>

namespace vx::onvif {

// Whole seconds (fractions rounded up, so a wait is never shorter); nullopt for bad text or a
// negative duration.
std::optional<std::chrono::seconds> ParseXsDuration(std::string_view text);

} // namespace vx::onvif
