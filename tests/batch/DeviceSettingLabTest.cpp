// The batch device settings against the in-process simulator: the ticked devices receive the
// setting one after another (what each camera stored tells what it got), the rows show each
// device's outcome, the address-conflict skips with their message, and the controls stay
// locked until the last device is done.

#include "batch/BatchEngine.h"
#include "config/CompactXml.h"
#include "config/ConfigSections.h"
#include "platform/CodePage.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "access/ReadBackText.h"
#include "support/CoreLab.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>

namespace vx::batch {
namespace {

using vx::test::CoreLab;
using vx::test::NumberedLabFleet;
using vx::test::RunUntil;

QString Text(uint32_t id) { return vx::res::LoadText(id); }

constexpr int kSettingCodes[] = {525, 1099, 555};

class DeviceSettingLabTest : public CoreLab {
protected:
    void startSettingLab(camsim::FleetSpec fleet)
    {
        startLab(std::move(fleet));
        searchAndWait();
        // Every status text any row shows, in the order the rows show them.
        recordStatusTexts([this](const std::string& serial, const QString& text) { shown.emplace_back(serial, text); });
    }
    void tick(const std::string& serial) { core->table().SetTicked(rowOf(serial), true); }
    // "执行修改" of the setting; runs the event loop until the controls are back.
    void applyAndWait(DeviceSetting setting)
    {
        const int finished = port->commandsFinished;
        core->batch().ApplySettingToTicked(setting, core->settingsFile().settings());
        ASSERT_TRUE(RunUntil([&] { return port->commandsFinished > finished; }, 120000)) << "the sends did not end";
        // The rows' texts are applied in slices: on a busy machine the last ones come after the end.
        EXPECT_TRUE(RunUntil([&] { return core->access().rows().pendingCount() == 0; }));
        EXPECT_TRUE(port->commandControlsEnabled);
        EXPECT_EQ(core->batch().lockingCommands(), 0);
    }
    // The documents of the three settings that the camera received.
    std::vector<camsim::ReceivedDocument> settingDocuments(const std::string& serial)
    {
        camsim::CameraSnapshot snap;
        EXPECT_TRUE(sim->snapshot(static_cast<size_t>(sim->findCamera(serial)), snap)) << serial;
        std::vector<camsim::ReceivedDocument> documents;
        std::copy_if(snap.documents.begin(), snap.documents.end(), std::back_inserter(documents),
                     [](const camsim::ReceivedDocument& d) {
                         return std::find(std::begin(kSettingCodes), std::end(kSettingCodes), d.code) !=
                                std::end(kSettingCodes);
                     });
        return documents;
    }
    // The position of the first time the row showed `text`, or -1.
    int shownAt(const std::string& serial, const QString& text) const
    {
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i].first == serial && shown[i].second == text)
                return static_cast<int>(i);
        return -1;
    }
    vx::settings::ConfigSettings& block() { return core->settingsFile().settings(); }

    std::vector<std::pair<std::string, QString>> shown;
};

struct SettingCase {
    const char* name;
    DeviceSetting setting;
    std::function<void(vx::settings::ConfigSettings&)> edit;
    const char* expected; // the document the cameras receive
};

// Each setting reaches the ticked cameras (and only those) as its document, one camera after
// the other: the second camera shows its label only after the first one's outcome.
TEST_F(DeviceSettingLabTest, EachSettingReachesTheTickedCamerasOneAfterAnother)
{
    const SettingCase cases[] = {
        {"overlay", DeviceSetting::Overlay,
         [](vx::settings::ConfigSettings& b) {
             b.overlay = {};
             b.overlay.Enable = 1;
             b.overlay.Transparency = 3;
             b.overlay.timePosition = 2;
             b.overlay.timeFormat = 4;
             b.overlay.WeekDisplayEn = 1;
             b.overlay.titlePosition = 3;
             vx::platform::CopyToField(b.overlay.Title, "Gate^A");
         },
         "<Overlay Enable=\"1\" Transparency=\"3\"><TimeOverlay PosX=\"1\" PosY=\"0\" Format=\"hh:mm:ss dd/mm/yyyy\" "
         "WeekDisplayEn=\"1\" /><TitleOverlay PosX=\"0\" PosY=\"1\" Title=\"476174655e41\" /></Overlay>"},
        {"productName", DeviceSetting::ProductName,
         [](vx::settings::ConfigSettings& b) { vx::platform::CopyToField(b.productName, "VX-2000"); },
         "<PRODUCT_NAME Name=\"VX-2000\" />"},
        {"ageing", DeviceSetting::SpeakerLightAgeing,
         [](vx::settings::ConfigSettings& b) { vx::platform::CopyToField(b.spkLightAgingTime, "1440"); },
         "<REQUEST_PARAM SpkLightAgingTime=\"1440\" />"},
    };
    startSettingLab(NumberedLabFleet(3));
    tick("SN0001");
    tick("SN0003");
    size_t sent = 0;
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit(block());
        const vx::config::ConfigSection& section = SectionOf(c.setting);
        ASSERT_EQ(vx::config::CutToBuffer(vx::config::BuildSection(block(), section).front().text, section.bufferSize),
                  c.expected);
        shown.clear();
        applyAndWait(c.setting);
        ++sent;
        const QString succeeded = Text(section.label) + Text(ids::CfgSucceeded);
        for (const char* serial : {"SN0001", "SN0003"}) {
            const auto documents = settingDocuments(serial);
            ASSERT_EQ(documents.size(), sent) << serial;
            EXPECT_EQ(documents.back().code, section.code);
            EXPECT_EQ(documents.back().text, c.expected);
            EXPECT_TRUE(documents.back().accepted) << documents.back().reason;
            EXPECT_EQ(cell(serial, vx::access::StatusColumn), succeeded);
        }
        // The same as data: both cameras' outcomes are successes, SN0002 was not given.
        ASSERT_FALSE(port->commandsEnded.empty());
        EXPECT_EQ(port->commandsEnded.back().kind, vx::access::CommandKind::DeviceSetting);
        ASSERT_EQ(port->commandsEnded.back().outcomes.size(), 2u);
        for (const vx::access::CommandOutcome& outcome : port->commandsEnded.back().outcomes)
            EXPECT_TRUE(outcome.succeeded()) << outcome.step;
        const int firstDone = shownAt("SN0001", succeeded);
        const int secondLabel = shownAt("SN0003", Text(section.label));
        ASSERT_GE(firstDone, 0);
        EXPECT_GT(secondLabel, firstDone) << "the second camera started before the first had its outcome";
        EXPECT_TRUE(settingDocuments("SN0002").empty());
        EXPECT_TRUE(port->recordedPrompts.messages.empty());
    }
}

// Each setting is read back after the camera accepted it: a camera that keeps its old state
// (ignore-writes) fails with the read-back's text, the other is verified, and the simulator
// shows which of them really changed.
TEST_F(DeviceSettingLabTest, EachSettingIsReadBackAndACameraThatKeepsItsStateFails)
{
    camsim::FleetSpec fleet = NumberedLabFleet(2);
    ASSERT_TRUE(camsim::ParseFaults("ignore-writes", fleet.cameras[1].faults));
    startSettingLab(std::move(fleet));
    tick("SN0001");
    tick("SN0002");
    const struct {
        const char* name;
        DeviceSetting setting;
        std::function<void(vx::settings::ConfigSettings&)> edit;
        std::function<std::string(const camsim::CameraSnapshot&)> state;
        std::string changed;
    } cases[] = {
        {"overlay", DeviceSetting::Overlay,
         [](vx::settings::ConfigSettings& b) {
             b.overlay.Enable = 1;
             vx::platform::CopyToField(b.overlay.Title, "Gate 7");
         },
         [](const camsim::CameraSnapshot& c) { return c.state.title; }, "Gate 7"},
        {"productName", DeviceSetting::ProductName,
         [](vx::settings::ConfigSettings& b) { vx::platform::CopyToField(b.productName, "VX-2000"); },
         [](const camsim::CameraSnapshot& c) { return c.productName; }, "VX-2000"},
        {"ageing", DeviceSetting::SpeakerLightAgeing,
         [](vx::settings::ConfigSettings& b) { vx::platform::CopyToField(b.spkLightAgingTime, "90"); }, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit(block());
        applyAndWait(c.setting);
        ASSERT_FALSE(port->commandsEnded.empty());
        const auto& outcomes = port->commandsEnded.back().outcomes;
        ASSERT_EQ(outcomes.size(), 2u);
        for (const vx::access::CommandOutcome& outcome : outcomes) {
            const std::string serial = RecordText(*outcome.device, outcome.device->serialNumber);
            camsim::CameraSnapshot snap;
            ASSERT_TRUE(sim->snapshot(static_cast<size_t>(sim->findCamera(serial)), snap));
            if (serial == "SN0001") {
                EXPECT_EQ(outcome.verification, vx::access::Verification::Verified);
                EXPECT_TRUE(outcome.succeeded());
                if (c.state) {
                    EXPECT_EQ(c.state(snap), c.changed);
                }
            } else {
                EXPECT_EQ(outcome.result, vx::access::OutcomeResult::Failed);
                EXPECT_EQ(outcome.verification, vx::access::Verification::Differs);
                EXPECT_EQ(outcome.step, SectionOf(c.setting).root);
                EXPECT_EQ(cell(serial, vx::access::StatusColumn), vx::access::ReadBackFailureText(outcome.differing));
                if (c.state) {
                    EXPECT_NE(c.state(snap), c.changed);
                }
            }
        }
    }
}

// An ageing time stored as "12abc" travels as that very text.
TEST_F(DeviceSettingLabTest, AnAgeingTimeWithTrailingLettersIsSentAsTyped)
{
    startSettingLab(NumberedLabFleet(1));
    tick("SN0001");
    vx::platform::CopyToField(block().spkLightAgingTime, "12abc");
    applyAndWait(DeviceSetting::SpeakerLightAgeing);
    const auto documents = settingDocuments("SN0001");
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents.front().code, 555);
    EXPECT_EQ(documents.front().text, "<REQUEST_PARAM SpkLightAgingTime=\"12abc\" />");
    // The simulator wants a number: its refusal shows as the failure, never as a success.
    EXPECT_FALSE(documents.front().accepted);
    EXPECT_EQ(cell("SN0001", vx::access::StatusColumn), Text(ids::CfgSpeakerLightAgeing) + Text(ids::CfgFailed));
}

// The address-conflict skips: a ticked pair sharing an address never receives the setting;
// with nothing else ticked the user is told and nothing is sent; with a good camera beside
// them that one gets it and no message is shown.
class DeviceSettingConflictTest : public DeviceSettingLabTest {
protected:
    void runWithConflictingPair(bool alsoTickGoodCamera)
    {
        camsim::FleetSpec fleet = NumberedLabFleet(3);
        fleet.cameras[2].ip = fleet.cameras[1].ip; // another serial number at the same address
        startSettingLab(fleet);
        tick("SN0002");
        tick("SN0003");
        if (alsoTickGoodCamera)
            tick("SN0001");
        vx::platform::CopyToField(block().productName, "VX-2000");
        applyAndWait(DeviceSetting::ProductName);
        EXPECT_EQ(cell("SN0002", vx::access::StatusColumn), Text(ids::IpConflict));
        EXPECT_EQ(cell("SN0003", vx::access::StatusColumn), Text(ids::IpConflict));
        EXPECT_TRUE(settingDocuments("SN0002").empty());
        EXPECT_TRUE(settingDocuments("SN0003").empty());
        EXPECT_EQ(settingDocuments("SN0001").size(), alsoTickGoodCamera ? 1u : 0u);
    }
};

TEST_F(DeviceSettingConflictTest, APairAloneGivesTheConflictMessageAndNothingIsSent)
{
    runWithConflictingPair(false);
    EXPECT_EQ(port->recordedPrompts.messages, std::vector<QString>{Text(ids::CfgConflictRefused)});
}

TEST_F(DeviceSettingConflictTest, APairBesideAGoodCameraIsSkippedSilently)
{
    runWithConflictingPair(true);
    EXPECT_TRUE(port->recordedPrompts.messages.empty());
}

// A device setting leaves the configuration run's done flags alone (a device skipped for its
// address conflict among them), so the next configuration run, which waits for the devices of
// the last one to be done, still starts.
TEST_F(DeviceSettingLabTest, ASkippedDeviceDoesNotHoldUpTheNextConfigurationRun)
{
    startSettingLab(NumberedLabFleet(2));
    tick("SN0001");
    tick("SN0002");
    vx::platform::CopyToField(block().productName, "VX-2000");
    const int finished = port->commandsFinished;
    ASSERT_EQ(core->configRun().start({device("SN0001"), device("SN0002")}), 2); // nothing ticked to send
    ASSERT_TRUE(RunUntil([&] { return port->commandsFinished > finished; }, 120000));
    device("SN0002")->ipConflict.store(1);
    core->table().SetCell(rowOf("SN0002"), vx::access::StatusColumn, Text(ids::IpConflict));
    applyAndWait(DeviceSetting::ProductName);
    EXPECT_EQ(settingDocuments("SN0001").size(), 1u);
    EXPECT_TRUE(settingDocuments("SN0002").empty());
    EXPECT_EQ(device("SN0002")->done.load(), 1);
    EXPECT_EQ(core->configRun().start({device("SN0001")}), 1);
}

// Nothing ticked: the selection message, nothing sent, the controls come back.
TEST_F(DeviceSettingLabTest, NoTickedRowAsksForASelection)
{
    startSettingLab(NumberedLabFleet(1));
    core->batch().ApplySettingToTicked(DeviceSetting::Overlay, block());
    EXPECT_EQ(port->recordedPrompts.messages, std::vector<QString>{Text(ids::SelectDeviceFirst)});
    EXPECT_TRUE(RunUntil([&] { return port->commandControlsEnabled; }, 5000));
    RunUntil([] { return false; }, 300);
    EXPECT_TRUE(settingDocuments("SN0001").empty());
}

// A camera that never answers: its row ends with the failure, the next camera still gets the
// setting, and the controls stay locked (ticks refused) until the last camera is done.
TEST_F(DeviceSettingLabTest, ASilentCameraFailsAndTheNextOneStillGetsTheSetting)
{
    camsim::FleetSpec fleet = NumberedLabFleet(2);
    fleet.cameras[0].faults.silentCodes = {1099};
    startSettingLab(fleet);
    tick("SN0001");
    tick("SN0002");
    vx::platform::CopyToField(block().productName, "VX-2000");
    const int finished = port->commandsFinished;
    core->batch().ApplySettingToTicked(DeviceSetting::ProductName, block());
    EXPECT_FALSE(port->commandControlsEnabled);
    EXPECT_EQ(state.busy.load(), 1);
    ASSERT_TRUE(RunUntil([&] { return port->commandsFinished > finished; }, 120000));
    EXPECT_EQ(cell("SN0001", vx::access::StatusColumn), Text(ids::CfgProductName) + Text(ids::CfgFailed));
    EXPECT_EQ(cell("SN0002", vx::access::StatusColumn), Text(ids::CfgProductName) + Text(ids::CfgSucceeded));
    ASSERT_EQ(settingDocuments("SN0002").size(), 1u);
    EXPECT_TRUE(port->commandControlsEnabled);
}

// Closing while a camera is still awaited: the stop ends the wait and joins the worker; the
// camera after it is never written.
TEST_F(DeviceSettingLabTest, ClosingDuringTheSendsStopsBeforeTheNextCamera)
{
    camsim::FleetSpec fleet = NumberedLabFleet(2);
    fleet.cameras[0].faults.silentCodes = {555};
    startLab(fleet, 1.0); // unscaled: the 30 s wait outlasts the test by far
    searchAndWait();
    tick("SN0001");
    tick("SN0002");
    vx::platform::CopyToField(block().spkLightAgingTime, "30");
    core->batch().ApplySettingToTicked(DeviceSetting::SpeakerLightAgeing, block());
    ASSERT_TRUE(RunUntil([&] { return settingDocuments("SN0001").size() == 1; }, 30000));
    core->stop();
    EXPECT_TRUE(settingDocuments("SN0002").empty());
}

// The title reaches ONVIF cameras beside the SDK camera, over their OSD, and is read back: a
// title within the camera's 32 characters is proven, a longer one is stored cut and the device
// fails with the read-back naming the title. The product name has no ONVIF counterpart: the
// ONVIF rows say "不支持" and their cameras are not asked.
TEST_F(DeviceSettingLabTest, TheTitleReachesOnvifCamerasAndIsReadBackTheProductNameDoesNot)
{
    camsim::FleetSpec fleet = NumberedLabFleet(2);
    fleet.cameras[1].speaksSdk = false;
    fleet.cameras[1].speaksOnvif = true;
    startLab(std::move(fleet));
    setenv("VEXMUND_ONVIF_LAB", sim->onvifAddress().c_str(), 1);
    searchAndWait();
    unsetenv("VEXMUND_ONVIF_LAB");
    ASSERT_EQ(device("SN0002")->transport.load(), Transport::Onvif);
    tick("SN0001");
    tick("SN0002");
    const auto stateLine = [&](const std::string& key) {
        const std::string camera = sim->control("state SN0002");
        const size_t at = camera.find("\n" + key + "=");
        return at == std::string::npos ? std::string() : camera.substr(at + 1, camera.find('\n', at + 1) - at - 1);
    };
    const auto outcomeOf = [&](const std::string& serial) {
        EXPECT_FALSE(port->commandsEnded.empty());
        const auto& outcomes = port->commandsEnded.back().outcomes;
        const auto found = std::find_if(outcomes.begin(), outcomes.end(),
                                        [&](const vx::access::CommandOutcome& o) { return o.device == device(serial); });
        return found == outcomes.end() ? vx::access::CommandOutcome{} : *found;
    };

    const struct {
        std::string title;
        bool proven;
    } cases[] = {{"北门 Gate 3", true}, {"Warehouse north gate camera 07 (outdoor)", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        vx::platform::CopyToField(block().overlay.Title, vx::platform::Utf8ToAnsi(c.title));
        block().overlay.titlePosition = 3; // lower left
        applyAndWait(DeviceSetting::Overlay);
        EXPECT_EQ(port->commandsEnded.back().kind, vx::access::CommandKind::DeviceSetting);
        EXPECT_TRUE(outcomeOf("SN0001").succeeded());
        const vx::access::CommandOutcome onvif = outcomeOf("SN0002");
        EXPECT_EQ(stateLine("onvif-osd-OSD_Title"), "onvif-osd-OSD_Title=LowerLeft Plain " + c.title.substr(0, 32));
        if (c.proven) {
            EXPECT_TRUE(onvif.succeeded());
            EXPECT_EQ(onvif.verification, vx::access::Verification::Verified);
            EXPECT_EQ(cell("SN0002", vx::access::StatusColumn), Text(ids::CfgTimeAndTitle) + Text(ids::CfgSucceeded));
        } else {
            EXPECT_EQ(onvif.result, vx::access::OutcomeResult::Failed);
            EXPECT_EQ(onvif.differing, "Overlay.TitleOverlay.Title");
            EXPECT_EQ(cell("SN0002", vx::access::StatusColumn),
                      vx::access::ReadBackFailureText("Overlay.TitleOverlay.Title"));
        }
    }

    const std::string callsBefore = stateLine("onvif-calls-authorized") + stateLine("onvif-calls-refused");
    vx::platform::CopyToField(block().productName, "VX-2000");
    applyAndWait(DeviceSetting::ProductName);
    EXPECT_EQ(cell("SN0002", vx::access::StatusColumn), Text(ids::AllNetworkUnsupported));
    EXPECT_EQ(outcomeOf("SN0002").reason, vx::access::OutcomeReason::NotSupported);
    EXPECT_EQ(outcomeOf("SN0002").result, vx::access::OutcomeResult::Skipped);
    EXPECT_EQ(stateLine("onvif-calls-authorized") + stateLine("onvif-calls-refused"), callsBefore) << "not asked";
    EXPECT_TRUE(outcomeOf("SN0001").succeeded());
}

} // namespace
} // namespace vx::batch
