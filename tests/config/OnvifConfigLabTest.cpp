// A configuration run over ONVIF cameras end to end: the real core against the in-process
// simulator, with one SDK camera and two ONVIF-only cameras ticked together. Each ONVIF
// camera's state (`state CAM` of the control channel) tells what the run set; the outcomes
// tell what was read back.

#include "FilledSettings.h"
#include "access/ReadBackText.h"
#include "config/ConfigSections.h"
#include "platform/CodePage.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "sdk/onvif/DeviceService.h"
#include "support/CoreLab.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace vx::config {
namespace {

using vx::access::CommandOutcome;
using vx::access::OutcomeReason;
using vx::access::OutcomeResult;
using vx::access::Verification;
using vx::test::NumberedLabCamera;
using vx::test::NumberedLabFleet;
using vx::test::RunUntil;

QString Text(uint32_t id) { return vx::res::LoadText(id); }

const std::string SdkCamera = NumberedLabCamera(1).serial;
const std::string OnvifA = NumberedLabCamera(2).serial;
const std::string OnvifB = NumberedLabCamera(3).serial;

// The value of one `key=value` line of a camera's state.
std::string StateValue(const std::string& state, const std::string& key)
{
    std::istringstream lines(state);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return "(no " + key + ")";
}

// Only the sections named are applied.
vx::settings::ConfigSettings Applying(std::initializer_list<std::string_view> roots)
{
    vx::settings::ConfigSettings block = vx::test::AcceptableSettings();
    for (const ConfigSection& section : ConfigSections())
        SetSectionApplied(block, section, std::find(roots.begin(), roots.end(), section.root) != roots.end());
    return block;
}

class OnvifConfigLabTest : public vx::test::CoreLab {
protected:
    void SetUp() override
    {
        camsim::FleetSpec fleet = NumberedLabFleet(3);
        for (const int onvif : {1, 2}) {
            fleet.cameras[onvif].speaksSdk = false;
            fleet.cameras[onvif].speaksOnvif = true;
        }
        startLab(std::move(fleet));
        setenv("VEXMUND_ONVIF_LAB", sim->onvifAddress().c_str(), 1);
        searchAndWait();
        ASSERT_EQ(core->table().RowCount(), 3);
        ASSERT_EQ(device(OnvifA)->transport.load(), Transport::Onvif);
        tickAll();
    }
    void TearDown() override
    {
        unsetenv("VEXMUND_ONVIF_LAB");
        CoreLab::TearDown();
    }
    // Runs "执行修改" with `block` to its end; the run's outcomes.
    std::vector<CommandOutcome> runToEnd(const vx::settings::ConfigSettings& block)
    {
        core->settingsFile().settings() = block;
        const size_t ended = port->commandsEnded.size();
        const int finished = port->commandsFinished;
        core->executeConfig();
        EXPECT_TRUE(RunUntil([&] { return port->commandsFinished > finished; }, 120000)) << "the run did not end";
        // The rows' texts are applied in slices: on a busy machine the last ones come after the end.
        EXPECT_TRUE(RunUntil([&] { return core->access().rows().pendingCount() == 0; }));
        if (port->commandsEnded.size() <= ended)
            return {};
        EXPECT_EQ(port->commandsEnded.back().kind, vx::access::CommandKind::ConfigRun);
        return port->commandsEnded.back().outcomes;
    }
    CommandOutcome outcomeOf(const std::vector<CommandOutcome>& outcomes, const std::string& serial)
    {
        const DevicePtr wanted = device(serial);
        const auto found = std::find_if(outcomes.begin(), outcomes.end(), [&](const CommandOutcome& o) { return o.device == wanted; });
        EXPECT_NE(found, outcomes.end()) << serial;
        return found == outcomes.end() ? CommandOutcome{} : *found;
    }
    std::string state(const std::string& serial, const std::string& key) { return StateValue(sim->control("state " + serial), key); }
    QString status(const std::string& serial) { return cell(serial, vx::access::StatusColumn); }
};

bool Lists(const CommandOutcome& outcome, const std::string& item)
{
    return std::find(outcome.unsupported.begin(), outcome.unsupported.end(), item) != outcome.unsupported.end();
}

// The title and the encoders reach the ONVIF cameras beside the SDK camera's documents, and
// read back equal: each camera's state holds them.
TEST_F(OnvifConfigLabTest, TitleAndEncoderReachTheOnvifCamerasAndReadBackEqual)
{
    vx::settings::ConfigSettings block = Applying({"Overlay", "Encode"});
    vx::platform::CopyToField(block.overlay.Title, vx::platform::Utf8ToAnsi("北门 Gate 3"));
    block.overlay.titlePosition = 2; // upper right
    auto& e = block.encode;
    e.mainFormat = 0;
    e.mainResolution = 8; // 720P
    e.mainFrameRate = 19; // 20 fps
    e.mainBitRate = 3000;
    e.mainInitquant = 40;
    e.EncodeProfile = 1; // Baseline
    e.subFormat = 0;
    e.subResolution = 7; // 640X360
    e.subFrameRate = 14; // 15 fps
    e.subBitRate = 384;
    e.subInitquant = 30;
    e.H265plus = e.H265subplus = 0;
    const std::vector<CommandOutcome> outcomes = runToEnd(block);
    ASSERT_EQ(outcomes.size(), 3u);

    EXPECT_TRUE(outcomeOf(outcomes, SdkCamera).succeeded());
    for (const std::string& serial : {OnvifA, OnvifB}) {
        SCOPED_TRACE(serial);
        const CommandOutcome outcome = outcomeOf(outcomes, serial);
        EXPECT_EQ(outcome.result, OutcomeResult::Succeeded) << outcome.step << " " << outcome.differing;
        EXPECT_EQ(outcome.verification, Verification::Verified);
        // Applied for what maps: the rest is named.
        EXPECT_EQ(outcome.reason, OutcomeReason::NotSupported);
        EXPECT_TRUE(Lists(outcome, "Overlay.Transparency"));
        EXPECT_TRUE(Lists(outcome, "Encode.EncodeConfig.BitRateControl"));
        EXPECT_FALSE(Lists(outcome, "Overlay.TitleOverlay.Title"));
        EXPECT_EQ(state(serial, "onvif-osd-OSD_Title"), "UpperRight Plain 北门 Gate 3");
        EXPECT_EQ(state(serial, "onvif-encoder-main"), "H264 1280x720 20fps 3000kbps gov40 Baseline quality3");
        EXPECT_EQ(state(serial, "onvif-encoder-sub"), "H264 640x360 15fps 384kbps gov30 Baseline quality3");
        EXPECT_EQ(status(serial), Text(ids::CfgVideoEncoding) + Text(ids::CfgSucceeded));
    }
}

// The camera keeps a title of 32 characters: a longer one is taken, read back cut, and the
// device fails with the read-back's text naming the title.
TEST_F(OnvifConfigLabTest, ATitleLongerThanTheCameraKeepsFailsWithTheReadBack)
{
    vx::settings::ConfigSettings block = Applying({"Overlay"});
    const std::string forty = "Warehouse north gate camera 07 (outdoor)";
    vx::platform::CopyToField(block.overlay.Title, forty);
    const std::vector<CommandOutcome> outcomes = runToEnd(block);
    const CommandOutcome outcome = outcomeOf(outcomes, OnvifA);
    EXPECT_EQ(outcome.result, OutcomeResult::Failed);
    EXPECT_EQ(outcome.step, "Overlay");
    EXPECT_EQ(outcome.verification, Verification::Differs);
    EXPECT_EQ(outcome.differing, "Overlay.TitleOverlay.Title");
    EXPECT_EQ(status(OnvifA), vx::access::ReadBackFailureText("Overlay.TitleOverlay.Title"));
    EXPECT_EQ(state(OnvifA, "onvif-osd-OSD_Title").substr(state(OnvifA, "onvif-osd-OSD_Title").find("Plain ") + 6),
              forty.substr(0, 32));
}

// The clock page's zone (with its daylight-saving rule) and NTP server are set and read back;
// the admin password is changed, proven by a login with it, and the device record follows, so
// the next request with the record's account is taken.
TEST_F(OnvifConfigLabTest, ZoneNtpAndTheAdminPasswordAreSetAndTheRecordFollows)
{
    vx::settings::ConfigSettings block = Applying({"TimeConfig", "UserConfig"});
    block.clock.timeMode = 1;
    block.clock.setTime = 0;
    block.clock.timeZone = 21; // GMT+09:00
    block.clock.dstEnable = 1;
    block.clock.dstStart = {2, 1, 0, 2, 0, 0};
    block.clock.dstEnd = {9, 4, 0, 3, 0, 0};
    block.clock.dstDelta = 1;
    vx::platform::CopyToField(block.clock.ServerIP, "time.lab.internal");
    vx::platform::CopyToField(block.account.Password, "n3w-Secret");
    const std::vector<CommandOutcome> outcomes = runToEnd(block);

    for (const std::string& serial : {OnvifA, OnvifB}) {
        SCOPED_TRACE(serial);
        const CommandOutcome outcome = outcomeOf(outcomes, serial);
        EXPECT_EQ(outcome.result, OutcomeResult::Succeeded) << outcome.step << " " << outcome.differing;
        EXPECT_EQ(outcome.verification, Verification::Verified);
        EXPECT_TRUE(Lists(outcome, "TimeConfig.NTPConfig.ServerPort"));
        EXPECT_EQ(state(serial, "onvif-time-zone"), "UTC-9DST-10,M3.2.0/02:00:00,M10.5.0/03:00:00");
        EXPECT_EQ(state(serial, "onvif-ntp"), "manual time.lab.internal");
        EXPECT_EQ(state(serial, "password"), "n3w-Secret");
        EXPECT_EQ(RecordText(*device(serial), device(serial)->password), "n3w-Secret");
        EXPECT_EQ(status(serial), Text(ids::CfgClock) + Text(ids::CfgSucceeded));
    }

    // The next command with the device uses the record's account: taken with the new password.
    const std::string authorizedBefore = state(OnvifA, "onvif-calls-authorized");
    vx::settings::ConfigSettings again = Applying({"Overlay"});
    vx::platform::CopyToField(again.overlay.Title, "After");
    again.overlay.titlePosition = 1;
    const CommandOutcome next = outcomeOf(runToEnd(again), OnvifA);
    EXPECT_EQ(next.result, OutcomeResult::Succeeded) << next.step << " " << next.differing;
    EXPECT_EQ(state(OnvifA, "onvif-osd-OSD_Title"), "UpperLeft Plain After");
    EXPECT_NE(state(OnvifA, "onvif-calls-authorized"), authorizedBefore);
}

// A run of sections ONVIF does not carry leaves the ONVIF cameras alone as not supported
// ("不支持", nothing asked), while the SDK camera gets them; with a carried section beside it,
// the uncarried one shows "<label>不支持" on the way and is named in the outcome.
TEST_F(OnvifConfigLabTest, SectionsWithoutAMappingAreNotSupported)
{
    const std::string authorizedBefore = state(OnvifA, "onvif-calls-authorized");
    const std::vector<CommandOutcome> uncarried = runToEnd(Applying({"MiscConfig"}));
    EXPECT_TRUE(outcomeOf(uncarried, SdkCamera).succeeded());
    for (const std::string& serial : {OnvifA, OnvifB}) {
        const CommandOutcome outcome = outcomeOf(uncarried, serial);
        EXPECT_EQ(outcome.result, OutcomeResult::Skipped) << serial;
        EXPECT_EQ(outcome.reason, OutcomeReason::NotSupported) << serial;
        EXPECT_EQ(status(serial), Text(ids::AllNetworkUnsupported)) << serial;
    }
    EXPECT_EQ(state(OnvifA, "onvif-calls-authorized"), authorizedBefore) << "nothing asked of the camera";

    std::vector<std::pair<std::string, QString>> texts;
    recordStatusTexts([&](const std::string& serial, const QString& text) {
        if (serial == OnvifA)
            texts.emplace_back(serial, text);
    });
    vx::settings::ConfigSettings block = Applying({"Overlay", "MiscConfig"});
    vx::platform::CopyToField(block.overlay.Title, "Mixed");
    block.overlay.titlePosition = 1;
    const CommandOutcome mixed = outcomeOf(runToEnd(block), OnvifA);
    EXPECT_EQ(mixed.result, OutcomeResult::Succeeded);
    EXPECT_EQ(mixed.reason, OutcomeReason::NotSupported);
    EXPECT_TRUE(Lists(mixed, "MiscConfig"));
    EXPECT_EQ(state(OnvifA, "onvif-osd-OSD_Title"), "UpperLeft Plain Mixed");
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const auto& t) {
        return t.second == Text(ids::CfgDeviceLanguage) + Text(ids::AllNetworkUnsupported);
    }));
}

} // namespace
} // namespace vx::config
