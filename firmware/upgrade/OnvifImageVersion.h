#pragma once
// The version a file sent to an ONVIF device names. A device's own image format is the maker's
// and unknown to this tool; a file may name its version on its first line as
// "ONVIF-TEST-FIRMWARE VERSION" (the form of the lab's test images). A file that names one must
// bring the device back reporting exactly that version; for any other file the version after
// the restart must differ from the one before (RestartCheck.h, VersionShowsUpgrade).

#include <string>
#include <string_view>

namespace vx::upgrade {

// The first line at most this long is looked at.
inline constexpr size_t OnvifImageHeadBytes = 256;

// The version the first line of `head` names; empty when it names none.
std::string OnvifImageVersion(std::string_view head);

// The same for a file's first OnvifImageHeadBytes bytes; empty when the file names none or
// cannot be read (a FIFO or device is not opened).
std::string ReadOnvifImageVersion(const std::string& path);

} // namespace vx::upgrade
