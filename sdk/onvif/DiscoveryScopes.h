#pragma once
// The ONVIF scopes a device announces (onvif://www.onvif.org/<kind>/<value>): the name,
// hardware and location the tool shows, percent-decoded.

#include <string>
#include <string_view>
#include <vector>

namespace vx::onvif {

struct ScopeSummary {
    std::string name;
    std::string hardware;
    std::string location;
};

// The first scope of each kind counts; others (profile, type, vendor ones) are left out.
ScopeSummary SummarizeScopes(const std::vector<std::string>& scopes);
// "%20" -> " "; a '%' without two hex digits stays as it is.
std::string PercentDecode(std::string_view text);
// Splits a list of URIs or QNames on XML white space.
std::vector<std::string> SplitWhitespace(std::string_view text);

} // namespace vx::onvif
