#pragma once
// Comparing a configuration document with the one a camera reads back. A camera stores the
// attributes it was sent; the read-back must hold every attribute of the sent document with
// the same value, element by element (children matched by name and position among the
// siblings of that name). What the camera holds beyond that is not looked at. Attributes named
// in `unread` are never compared (a password is not read back). docs/config.md says what a
// camera may normalise.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vx::config {

// The first difference as a path of element names and the attribute: "Overlay.Transparency",
// "Encode.EncodeConfig.BitRate"; the element's path alone when the read-back lacks that
// element, or "document" when the read-back is not a document with the sent root. Nothing
// when every sent attribute reads back equal (or the sent text is no document to compare).
std::optional<std::string> FirstDifference(std::string_view sent, std::string_view readBack,
                                           std::span<const std::string_view> unread = {});

} // namespace vx::config
