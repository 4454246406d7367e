#include "sdk/onvif/DiscoveryScopes.h"

#include "platform/HexDigits.h"

namespace vx::onvif {
namespace {

constexpr std::string_view OnvifScopePrefix = "onvif://www.onvif.org/";

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

std::string PercentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits are looked up only when two characters follow, so a '%' near the end stays
        // literal. For example, "a%2" is unchanged and "%41" becomes "A".
        const int high = i + 2 < text.size() ? platform::HexDigitValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? platform::HexDigitValue(text[i + 2]) : -1;
        if (text[i] == '%' && high >= 0 && low >= 0) {
            // The decoded byte is skipped past, so it is never decoded again: "%2541" becomes
            // "%41".
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::string> SplitWhitespace(std::string_view text)
{
    std::vector<std::string> parts;
    size_t at = 0;
    while (at < text.size()) {
        // Runs of space, tab, CR and LF produce no empty parts; other whitespace characters are
        // kept inside parts.
        while (at < text.size() && isSpace(text[at]))
            ++at;
        const size_t start = at;
        while (at < text.size() && !isSpace(text[at]))
            ++at;
        if (at > start)
            parts.emplace_back(text.substr(start, at - start));
    }
    return parts;
}

ScopeSummary SummarizeScopes(const std::vector<std::string>& scopes)
{
    ScopeSummary summary;
    const std::pair<std::string_view, std::string*> kinds[] = {
        {"name/", &summary.name}, {"hardware/", &summary.hardware}, {"location/", &summary.location}};
    for (const std::string& scope : scopes) {
        std::string_view rest = scope;
        // The prefix comparison is case-sensitive.
        if (!rest.starts_with(OnvifScopePrefix))
            continue;
        rest.remove_prefix(OnvifScopePrefix.size());
        for (const auto& [kind, target] : kinds) {
            // The first scope of each kind wins. A value that decodes to empty leaves the slot
            // open, so a later scope of that kind can still fill it.
            if (target->empty() && rest.starts_with(kind)) {
                *target = PercentDecode(rest.substr(kind.size()));
                break;
            }
        }
    }
    return summary;
}

} // namespace vx::onvif
