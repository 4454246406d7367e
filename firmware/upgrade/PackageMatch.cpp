/*
 * Matches package platform texts against a camera's platform identify. LiteosForm and MiddlePart
 * reshape the texts, and the two rules then test whether one text contains another. MatchRuleA
 * cuts both sides to their middle parts first; MatchRuleB searches the whole platform text. The
 * functions share no state and return new strings.
 */
#include "firmware/upgrade/PackageMatch.h"

namespace vx::upgrade {
namespace {

constexpr size_t VersionPrefixChars = 31;

bool Contains(std::string_view haystack, std::string_view needle)
{
    return haystack.find(needle) != std::string_view::npos;
}

} // namespace

std::string LiteosForm(std::string_view identify)
{
    // Example: "V500_A" has its first "_" at 4, so the result is "V500" + "_LITEOS" + "_A" =
    // "V500_LITEOS_A".
    const size_t underscore = identify.find('_');
    if (underscore == std::string_view::npos || underscore == 0)
        return std::string(identify);
    std::string form(identify.substr(0, underscore));
    form += "_LITEOS";
    form += identify.substr(underscore);
    return form;
}

std::string MiddlePart(std::string_view text)
{
    const size_t first = text.find('_');
    const size_t last = text.rfind('_');
    // A first equal to the last means exactly one "_". Example: "X_AB_C_D" has its first "_" at 1
    // and its last at 6, so substr(1, 5) gives "_AB_C"; the leading "_" is kept.
    if (first == std::string_view::npos || first == last)
        return std::string(text);
    return std::string(text.substr(first, last - first));
}

RuleAResult MatchRuleA(std::string_view tagText, std::string_view identify)
{
    const std::string liteos = LiteosForm(identify);
    // LiteosForm returns either D or a longer text, so L is empty only when D is.
    if (tagText.empty() || identify.empty() || liteos.empty())
        return RuleAResult::Skipped;
    const std::string tag = MiddlePart(tagText);
    return Contains(tag, MiddlePart(identify)) || Contains(tag, MiddlePart(liteos)) ? RuleAResult::Match
                                                                                   : RuleAResult::NoMatch;
}

std::string VersionPrefix(std::string_view currentVersion)
{
    // With no "-", find gives npos and substr keeps the whole text. Example: "V5.5.0-build3" gives
    // "V5.5.0".
    std::string_view prefix = currentVersion.substr(0, currentVersion.find('-'));
    if (prefix.size() > VersionPrefixChars)
        prefix = prefix.substr(0, VersionPrefixChars);
    return std::string(prefix);
}

bool MatchRuleB(std::string_view platformText, std::string_view identify, std::string_view currentVersion)
{
    // When D is known, the current version is not looked at.
    if (!identify.empty())
        return Contains(platformText, identify) || Contains(platformText, LiteosForm(identify));
    return Contains(platformText, VersionPrefix(currentVersion));
}

} // namespace vx::upgrade
