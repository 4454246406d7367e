#pragma once
// Whether a package is meant for a camera, from the camera's platform identify D (reported
// with its version) and the package's platform text. L is D with "_LITEOS" put before its
// first "_": a LiteOS build of a platform carries that marker in its package texts.
//
// Rule A (packages with a tag 4 text) and rule B (older "FIRMWARE88" packages with the text
// at offset 296). Pure functions.

#include <string>
#include <string_view>

namespace vx::upgrade {

enum class RuleAResult { Skipped, Match, NoMatch };

// D with "_LITEOS" before its first "_"; D itself when it has no "_" or starts with one.
std::string LiteosForm(std::string_view identify);
// A text with at least two "_" cut to the part from its first "_" up to, not including, its
// last "_"; any other text unchanged.
std::string MiddlePart(std::string_view text);

// Skipped when the tag text, D or L is empty; otherwise Match when the (cut) tag text contains
// the (cut) D or L.
RuleAResult MatchRuleA(std::string_view tagText, std::string_view identify);
// With D: the platform text contains D or L. Without D: it contains the camera's current
// version up to its first "-" (at most 31 characters).
bool MatchRuleB(std::string_view platformText, std::string_view identify, std::string_view currentVersion);
// The current version up to its first "-", at most 31 characters.
std::string VersionPrefix(std::string_view currentVersion);

} // namespace vx::upgrade
