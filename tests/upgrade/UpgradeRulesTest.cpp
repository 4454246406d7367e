// The upgrade's pure rules: version comparison, the platform matching rules and the choice of
// a package for a camera from the package facts.

#include "firmware/upgrade/CompareVersions.h"
#include "firmware/upgrade/PackageMatch.h"
#include "firmware/upgrade/UpgradeSelection.h"
#include "resources/StringIds.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vx::upgrade {
namespace {

TEST(CompareVersions, Table)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"1.0.1.0", "1.0.0.9", 1},  {"1.0.0.9", "1.0.1.0", -1}, {"1.2.3.4", "1.2.3.4", 0},
        {"", "1.0.0.0", -2},        {"1.0.0.0", "", -2},        {"1.2", "1.2.0.0", 0},
        {"10.0.0.0", "9.9.9.9", 1}, {"1.2.3.5", "1.2.3.40", -1}, {"V1.0", "0.0.0.1", -1},
        {"2", "1.9.9.9", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(PackageMatch, LiteosFormAndMiddlePart)
{
    // LiteosForm inserts "LITEOS_" after the first underscore only when text precedes it. Input
    // with no underscore, a leading underscore, or nothing at all comes back unchanged.
    EXPECT_EQ(LiteosForm("IPC_HI3518EV200"), "IPC_LITEOS_HI3518EV200");
    EXPECT_EQ(LiteosForm("HI3518EV200"), "HI3518EV200");
    EXPECT_EQ(LiteosForm("_HI3518"), "_HI3518");
    EXPECT_EQ(LiteosForm(""), "");
    // MiddlePart keeps the text from the first underscore up to, but not including, the last one.
    // With a single underscore, as in "IPC_HI3518EV200", the whole input comes back.
    EXPECT_EQ(MiddlePart("IPC_HI3518EV200_LITEOS_V1"), "_HI3518EV200_LITEOS");
    EXPECT_EQ(MiddlePart("IPC_LITEOS_HI3518EV200"), "_LITEOS");
    EXPECT_EQ(MiddlePart("IPC_HI3518EV200"), "IPC_HI3518EV200");
}

TEST(PackageMatch, RuleATable)
{
    struct Case {
        const char* tag;
        const char* identify;
        RuleAResult expected;
    };
    // An empty tag or an empty identify yields Skipped, a result distinct from NoMatch. The
    // identify matches the LiteOS tag both with and without its "IPC_" prefix, but "IPC_XM530"
    // does not match an HI3516EV300 tag.
    const Case cases[] = {
        // The LiteOS package for both forms of the identify.
        {"IPC_HI3518EV200_LITEOS_V1", "IPC_HI3518EV200", RuleAResult::Match},
        {"IPC_HI3518EV200_LITEOS_V1", "HI3518EV200", RuleAResult::Match},
        {"IPC_XM530_V1.2.3.4_X", "XM530", RuleAResult::Match},
        {"IPC_XM530_V1.2.3.4_X", "HI3516EV300", RuleAResult::NoMatch},
        {"IPC_HI3516EV300_V5.6.3_X", "IPC_XM530", RuleAResult::NoMatch},
        {"", "XM530", RuleAResult::Skipped},
        {"IPC_XM530_V1.2.3.4_X", "", RuleAResult::Skipped},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchRuleA(c.tag, c.identify), c.expected) << c.tag << " / " << c.identify;
}

TEST(PackageMatch, RuleBTable)
{
    struct Case {
        const char* platform;
        const char* identify;
        const char* version;
        bool expected;
    };
    const Case cases[] = {
        {"IPC_HI3518_V1.0.1.0_X", "HI3518", "", true},
        {"IPC_HI3518_V1.0.1.0_X", "XM530", "V1.0.1.0", false},
        {"IPC_LITEOS_HI3518_V1_X", "IPC_HI3518", "", true}, // through the LiteOS form
        {"IPC_HI3518_V1.0.1.0_X", "", "V1.0.1.0-20240101", true},
        {"IPC_HI3518_V1.0.1.0_X", "", "V2.0.0.0-20240101", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchRuleB(c.platform, c.identify, c.version), c.expected) << c.platform << " / " << c.identify;
    // VersionPrefix caps its result at 31 characters, so 40 sevens come back as their first 31.
    EXPECT_EQ(VersionPrefix(std::string(40, '7')), std::string(31, '7'));
}

// The lookup code 0 marks a file that was read. Rows for failed reads build PackageLookup
// directly, with a negative code and null facts.
PackageLookup Facts(PackageStart start, bool ok, const char* tag, bool legacyValid = false, const char* platform = "")
{
    auto facts = std::make_shared<PackageFacts>();
    facts->start = start;
    facts->libraryOk = ok;
    facts->tagText = tag;
    facts->legacyValid = legacyValid;
    facts->legacyPlatform = platform;
    // A version no other file of a table has, so a test sees which file's version a choice carries.
    facts->version = std::string("version of ") + (*tag ? tag : platform);
    return {0, facts};
}

// Success is code 0 with text id 0. A mismatch or a bad legacy header gives -1 with a text id, and
// a failed library check gives -1 with text 0. Lookup codes -2 and -3 pass through unchanged, and
// a start that is neither Package nor Legacy reports LegacyHeaderFailed.
TEST(UpgradeSelection, OneFileTable)
{
    const CameraFirmware camera{"HI3516EV300", "V5.6.2"};
    struct Case {
        const char* name;
        PackageLookup package;
        int code;
        uint32_t textId;
    };
    const Case cases[] = {
        {"matching package", Facts(PackageStart::Package, true, "IPC_HI3516EV300_V5.6.3_X"), 0, 0},
        {"package without tag 4 is accepted", Facts(PackageStart::Package, true, ""), 0, 0},
        {"library check failed: no text of its own", Facts(PackageStart::Package, false, ""), -1, 0},
        {"package for another camera", Facts(PackageStart::Package, true, "IPC_XM530_V1_X"), -1, ids::FirmwareMismatch},
        {"legacy for this camera", Facts(PackageStart::Legacy, false, "", true, "IPC_HI3516EV300_V5.6.3_X"), 0, 0},
        {"legacy damaged", Facts(PackageStart::Legacy, false, "", false, "IPC_HI3516EV300_V5.6.3_X"), -1,
         ids::LegacyHeaderFailed},
        {"legacy without platform", Facts(PackageStart::Legacy, false, "", true, ""), -1, ids::LegacyHeaderFailed},
        {"legacy for another camera", Facts(PackageStart::Legacy, false, "", true, "IPC_XM530_V1_X"), -1,
         ids::FirmwareMismatch},
        {"not a package", Facts(PackageStart::Other, false, ""), -1, ids::LegacyHeaderFailed},
        {"cannot open", PackageLookup{-2, nullptr}, -2, 0},
        {"cannot read", PackageLookup{-3, nullptr}, -3, 0},
    };
    for (const Case& c : cases) {
        const UpgradeChoice choice = ChooseFile("/p.bin", c.package, camera);
        EXPECT_EQ(choice.code, c.code) << c.name;
        EXPECT_EQ(choice.textId, c.textId) << c.name;
        // Path and version are filled only on success; every failure leaves both empty.
        EXPECT_EQ(choice.path, c.code == 0 ? "/p.bin" : "") << c.name;
        // facts is dereferenced only when code is 0, and the rows with null facts all expect
        // negative codes.
        EXPECT_EQ(choice.version, c.code == 0 ? c.package.facts->version : "") << c.name;
    }
}

// Files are tried in order, and the first fit returns its own path. When none fits, the result is
// -1 with the text of the last file that gave a verdict. Unreadable files, failed library checks,
// and legacy files whose platform lacks the identify add no verdict.
TEST(UpgradeSelection, DirectoryTakesTheFirstFitAndEndsWithTheLastVerdict)
{
    const CameraFirmware camera{"HI3516EV300", "V5.6.2"};
    using Files = std::vector<std::pair<std::string, PackageLookup>>;
    struct Case {
        const char* name;
        Files files;
        int code;
        uint32_t textId;
        const char* path;
    };
    // In a folder, a legacy file for another camera gives no verdict, unlike ChooseFile's
    // FirmwareMismatch. A legacy file with an invalid header is still chosen when its platform
    // carries the camera's current version "V5.6.2". An empty list ends with -1 and text 0.
    const Case cases[] = {
        {"first fit wins",
         {{"a", Facts(PackageStart::Package, true, "IPC_XM530_V1_X")},
          {"b", Facts(PackageStart::Package, true, "IPC_HI3516EV300_V5.6.3_X")},
          {"c", Facts(PackageStart::Legacy, false, "", true, "IPC_HI3516EV300_V9_X")}},
         0, 0, "b"},
        {"other camera last", {{"a", Facts(PackageStart::Other, false, "")}, {"b", Facts(PackageStart::Package, true, "IPC_XM530_V1_X")}},
         -1, ids::FirmwareMismatch, ""},
        {"damaged last", {{"a", Facts(PackageStart::Package, true, "IPC_XM530_V1_X")}, {"b", Facts(PackageStart::Other, false, "")}},
         -1, ids::LegacyHeaderFailed, ""},
        {"unreadable and failed files pass silently",
         {{"a", PackageLookup{-2, nullptr}}, {"b", Facts(PackageStart::Package, false, "")}}, -1, 0, ""},
        {"legacy with identify not contained: next file, no verdict",
         {{"a", Facts(PackageStart::Legacy, false, "", true, "IPC_XM530_V1_X")}}, -1, 0, ""},
        {"legacy with invalid header selected by the version prefix",
         {{"a", Facts(PackageStart::Legacy, false, "", false, "IPC_V5.6.2_X")}}, 0, 0, "a"},
        {"nothing at all", {}, -1, 0, ""},
    };
    for (const Case& c : cases) {
        const UpgradeChoice choice = ChooseFromDirectory(c.files, camera);
        EXPECT_EQ(choice.code, c.code) << c.name;
        EXPECT_EQ(choice.textId, c.textId) << c.name;
        EXPECT_EQ(choice.path, c.path) << c.name;
        // The version of the file chosen for the camera, not of another file in the folder.
        const auto chosen =
            std::find_if(c.files.begin(), c.files.end(), [&](const auto& f) { return f.first == c.path; });
        // File names within a row are distinct, so find_if lands on the chosen file. An empty path
        // finds none, and then an empty version is expected.
        EXPECT_EQ(choice.version, chosen != c.files.end() ? chosen->second.facts->version : "") << c.name;
    }
}

} // namespace
} // namespace vx::upgrade
