#pragma once
// Text and attribute values written into the envelopes this library builds.

#include <string>
#include <string_view>

namespace vx::onvif {

// Escapes &, <, >, " and ' so the text is safe as element content and as a quoted attribute.
std::string XmlEscape(std::string_view text);

} // namespace vx::onvif
