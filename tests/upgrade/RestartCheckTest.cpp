// What proves an upgrade after the camera's restart: the version a package names, the identity
// in the device information the camera answers with, and the verdict drawn from both.

#include "firmware/FmwPlatformVersion.h"
#include "firmware/upgrade/DeviceInfoReply.h"
#include "firmware/upgrade/RestartCheck.h"
#include "firmware/upgrade/UpgradeSteps.h"

#include <gtest/gtest.h>

namespace vx::upgrade {
namespace {

TEST(PlatformVersion, FirstPieceStartingWithVAndADigit)
{
    const std::pair<const char*, const char*> cases[] = {
        {"IPC_HI3516EV300_V5.6.3.20240301_X", "V5.6.3.20240301"},
        {"V2.0_IPC", "V2.0"},                          // the first piece
        {"IPC_XM530_V1", "V1"},                        // the last piece
        {"IPC_VERSION_Vx_V3.1_V4.0_X", "V3.1"},        // "V" without a digit is no version; the first one counts
        {"IPC__V7.1.0.1_", "V7.1.0.1"},                // empty pieces
        {"IPC_v5.6.3_X", ""},                          // lower case
        {"IPC_V_X", ""},
        {"IPC_HI3516EV300_X", ""},
        {"V", ""},
        {"", ""},
    };
    for (const auto& [text, version] : cases)
        EXPECT_EQ(vx::firmware::VersionFromPlatformText(text), version) << text;
}

TEST(RestartCheck, VersionAfterTheRestart)
{
    struct Case {
        const char* after;
        const char* before;
        const char* package;
        bool shows;
    };
    const Case cases[] = {
        {"V2.0.0.1", "V1.0.1", "V2.0.0.1", true},
        {"V1.0.1", "V1.0.1", "V2.0.0.1", false},   // came back with its old firmware
        {"V3.0.0.0", "V1.0.1", "V2.0.0.1", false}, // another new version than the package's
        {"V2.0.0.1", "V2.0.0.1", "V2.0.0.1", true}, // already ran it: the package's version is what counts
        {"", "V1.0.1", "V2.0.0.1", false},
        // A package naming no version: only a change shows the upgrade.
        {"V3.0.0.0", "V1.0.1", "", true},
        {"V1.0.1", "V1.0.1", "", false},
        {"V3.0.0.0", "", "", false},
        {"", "V1.0.1", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionShowsUpgrade(c.after, c.before, c.package), c.shows)
            << c.after << " / " << c.before << " / " << c.package;
}

vx::access::ReadAnswer Answer(const std::string& text) { return {true, false, text}; }

std::string Info(const char* serial, const char* mac, const char* version = "V9")
{
    return std::string("<DeviceInfo DeviceType=\"IPC\" SerialNumber=\"") + serial + "\" MAC=\"" + mac +
           "\" FileSystemVersion=\"" + version + "\" FileSystemIdentify=\"HI3516EV300\"/>";
}

TEST(RestartCheck, VerdictTable)
{
    const RestartExpectation expected{"SN0001", "00:1A:2B:00:00:01", "V1.0.1", "V2.0.0.1"};
    struct Case {
        const char* name;
        vx::access::ReadAnswer answer;
        const char* versionAfter;
        bool verified;
        std::string_view step;
        const char* attribute;
    };
    const Case cases[] = {
        {"the camera, upgraded", Answer(Info("SN0001", "00:1A:2B:00:00:01")), "V2.0.0.1", true, {}, ""},
        {"its MAC in lower case", Answer(Info("SN0001", "00:1a:2b:00:00:01")), "V2.0.0.1", true, {}, ""},
        {"the camera with its old version", Answer(Info("SN0001", "00:1A:2B:00:00:01")), "V1.0.1", false,
         steps::VersionCompare, "FileSystemVersion"},
        // Another device at the address: its identity fails first, whatever version it reports.
        {"another serial number", Answer(Info("NVR7", "00:1A:2B:00:00:01")), "V2.0.0.1", false, steps::Identity,
         "SerialNumber"},
        {"another serial number and version", Answer(Info("NVR7", "00:1A:2B:00:00:01")), "V1.0.1", false,
         steps::Identity, "SerialNumber"},
        {"another MAC", Answer(Info("SN0001", "00:1A:2B:00:00:02")), "V2.0.0.1", false, steps::Identity, "MAC"},
        {"a longer MAC", Answer(Info("SN0001", "00:1A:2B:00:00:011")), "V2.0.0.1", false, steps::Identity, "MAC"},
        {"no serial number", Answer("<DeviceInfo MAC=\"00:1A:2B:00:00:01\"/>"), "V2.0.0.1", false, steps::Identity,
         "SerialNumber"},
        {"no MAC", Answer("<DeviceInfo SerialNumber=\"SN0001\"/>"), "V2.0.0.1", false, steps::Identity, "MAC"},
        {"unanswered", {}, "V2.0.0.1", false, steps::Identity, ""},
        {"refused", {true, true, Info("SN0001", "00:1A:2B:00:00:01")}, "V2.0.0.1", false, steps::Identity, ""},
        {"another document", Answer("<LANConfig IPAddress=\"192.168.1.11\"/>"), "V2.0.0.1", false, steps::Identity,
         ""},
        {"not XML", Answer("SerialNumber=SN0001"), "V2.0.0.1", false, steps::Identity, ""},
    };
    for (const Case& c : cases) {
        const RestartVerdict verdict = JudgeRestartedCamera(c.answer, expected, c.versionAfter);
        EXPECT_EQ(verdict.verified, c.verified) << c.name;
        EXPECT_EQ(verdict.step, c.step) << c.name;
        EXPECT_EQ(verdict.attribute, c.attribute) << c.name;
    }

    // A package naming no version: the camera's own identity and a changed version suffice.
    const RestartExpectation unnamed{"SN0001", "00:1A:2B:00:00:01", "V1.0.1", ""};
    EXPECT_TRUE(JudgeRestartedCamera(Answer(Info("SN0001", "00:1A:2B:00:00:01")), unnamed, "V3").verified);
    const RestartVerdict same = JudgeRestartedCamera(Answer(Info("SN0001", "00:1A:2B:00:00:01")), unnamed, "V1.0.1");
    EXPECT_EQ(same.step, steps::VersionCompare);
    EXPECT_EQ(same.attribute, "FileSystemVersion");
}

TEST(DeviceInfoReply, HostileDocumentsGiveNoIdentity)
{
    const std::string deep = std::string(40, '<') + "DeviceInfo SerialNumber=\"SN0001\"/>";
    // Well-formed, so only the bounds keep them from being read.
    std::string nested = "<DeviceInfo SerialNumber=\"SN0001\" MAC=\"m\">";
    for (int i = 0; i < 40; ++i)
        nested += "<a>";
    for (int i = 0; i < 40; ++i)
        nested += "</a>";
    nested += "</DeviceInfo>";
    const std::string large =
        "<DeviceInfo SerialNumber=\"SN0001\" MAC=\"m\" Pad=\"" + std::string(MaxDeviceInfoReplyBytes, 'p') + "\"/>";
    for (const std::string& text : {deep, nested, large, std::string(), std::string("<DeviceInfo")}) {
        const DeviceInfoIdentity identity = ParseDeviceInfoIdentity(text);
        EXPECT_FALSE(identity.parsed) << text.substr(0, 60);
        EXPECT_FALSE(identity.serial.has_value()) << text.substr(0, 60);
    }
    const DeviceInfoIdentity ok = ParseDeviceInfoIdentity("<DeviceInfo SerialNumber=\"SN0001\" MAC=\"00:1A\"/>");
    EXPECT_TRUE(ok.parsed);
    EXPECT_EQ(ok.serial, "SN0001");
    EXPECT_EQ(ok.mac, "00:1A");
}

} // namespace
} // namespace vx::upgrade
