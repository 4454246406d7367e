/*
 * Turns package facts and a camera's identify and current version into an upgrade choice: send a
 * path with the version it names, or refuse with an optional row text. ChooseFile refuses the one
 * package at its first failed check; ChooseFromDirectory walks the list in order, sends the first
 * package that fits and otherwise uses the last verdict it kept to pick the refusal text.
 */
#include "firmware/upgrade/UpgradeSelection.h"

#include "firmware/upgrade/PackageMatch.h"
#include "resources/StringIds.h"

namespace vx::upgrade {
namespace {

// Code -1 ends the device; a textId of 0 means the refusal has no text of its own.
UpgradeChoice Refuse(uint32_t textId) { return {-1, textId, {}, {}}; }
UpgradeChoice Send(const std::string& path, const PackageFacts& facts) { return {0, 0, path, facts.version}; }

enum class Verdict { None = 0, Damaged = 1, OtherCamera = 2 };

} // namespace

UpgradeChoice ChooseFile(const std::string& path, const PackageLookup& package, const CameraFirmware& camera)
{
    // A lookup's error code passes through unchanged; a zero code with no facts becomes -2, the
    // same as a file that cannot be opened.
    if (package.code != 0 || !package.facts)
        return {package.code != 0 ? package.code : -2, 0, {}, {}};
    const PackageFacts& facts = *package.facts;
    switch (facts.start) {
    case PackageStart::Package:
        // The library's open compares the file CRC with file_crc already: a package that fails
        // it ends here, without a text of its own.
        if (!facts.libraryOk)
            return Refuse(0);
        if (MatchRuleA(facts.tagText, camera.identify) == RuleAResult::NoMatch)
            return Refuse(ids::FirmwareMismatch);
        return Send(path, facts);
    case PackageStart::Legacy:
        if (!facts.legacyValid || facts.legacyPlatform.empty())
            return Refuse(ids::LegacyHeaderFailed);
        if (!MatchRuleB(facts.legacyPlatform, camera.identify, camera.currentVersion))
            return Refuse(ids::FirmwareMismatch);
        return Send(path, facts);
    case PackageStart::Other:
        break;
    }
    return Refuse(ids::LegacyHeaderFailed);
}

UpgradeChoice ChooseFromDirectory(const std::vector<std::pair<std::string, PackageLookup>>& files,
                                  const CameraFirmware& camera)
{
    Verdict verdict = Verdict::None;
    for (const auto& [path, package] : files) {
        if (package.code != 0 || !package.facts)
            continue;
        const PackageFacts& facts = *package.facts;
        switch (facts.start) {
        case PackageStart::Package:
            if (!facts.libraryOk)
                continue;
            switch (MatchRuleA(facts.tagText, camera.identify)) {
            case RuleAResult::Match:
                return Send(path, facts);
            case RuleAResult::NoMatch:
                verdict = Verdict::OtherCamera;
                break;
            // A skipped rule keeps whatever verdict an earlier file left.
            case RuleAResult::Skipped:
                break;
            }
            continue;
        case PackageStart::Legacy:
            // With a known identify, a valid legacy header fits when its platform string contains
            // the identify; otherwise the file is passed over without changing the verdict.
            if (facts.legacyValid && !camera.identify.empty()) {
                if (facts.legacyPlatform.find(camera.identify) != std::string::npos)
                    return Send(path, facts);
                continue;
            }
            // Reached when the header is invalid or the identify is empty: an empty platform
            // string marks the file damaged, otherwise the current version's prefix decides.
            if (facts.legacyPlatform.empty()) {
                verdict = Verdict::Damaged;
                continue;
            }
            if (facts.legacyPlatform.find(VersionPrefix(camera.currentVersion)) != std::string::npos)
                return Send(path, facts);
            verdict = Verdict::OtherCamera;
            continue;
        case PackageStart::Other:
            verdict = Verdict::Damaged;
            continue;
        }
    }
    // Only the last verdict counts: a damaged file listed after a file for another camera gives
    // the header-failed text, and the reverse order the mismatch text.
    if (verdict == Verdict::Damaged)
        return Refuse(ids::LegacyHeaderFailed);
    if (verdict == Verdict::OtherCamera)
        return Refuse(ids::FirmwareMismatch);
    // Nothing selected and nothing to say: the camera is not sent an empty path.
    return Refuse(0);
}

} // namespace vx::upgrade
