#pragma once
// Where an ONVIF camera's live stream is: its media service's RTSP address for the main
// stream (the first profile) or the sub stream (the smallest resolution), with the device's
// account put into the address for the player's RTSP session. The calls (GetSystemDateAndTime
// for the clock offset, GetServices, GetProfiles, GetStreamUri over Media2 or Media) take a few
// round trips and, for a silent camera, up to their HTTP time-outs: callers run this on a
// worker, never on the window's thread.

#include "device/DeviceRecord.h"
#include "video/StreamOwner.h"

#include <stop_token>
#include <string>
#include <string_view>

namespace vx::video {

struct StreamAddress {
    std::string url;   // with the account: never shown nor logged
    std::string error; // what failed (no password in it), empty on success
    bool ok() const { return error.empty() && !url.empty(); }
};

// The account the search's identity reads and the maintenance commands use (the record's user
// and password).
StreamAddress ResolveOnvifStream(const DeviceRecord& device, StreamKind kind, std::stop_token stop);

// `url` (rtsp://host...) with "user:password@" before its host, both percent-encoded so a
// password holding '@', ':' or '/' stays one field; a URL that already names a user keeps its
// own. An empty user leaves the URL as it is.
std::string WithAccount(std::string_view url, std::string_view user, std::string_view password);

} // namespace vx::video
