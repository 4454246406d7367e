// A configuration run end to end: the real core against the in-process simulator, the
// cameras' received documents telling what the run sent.

#include "FilledSettings.h"
#include "batch/BatchSummary.h"
#include "config/CompactXml.h"
#include "config/ConfigSections.h"
#include "config/ConfigTransport.h"
#include "access/ReadBack.h"
#include "access/ReadBackText.h"
#include "platform/Clock.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "support/CoreLab.h"

#include <algorithm>

namespace vx::config {
namespace {

using vx::test::NumberedLabCamera;
using vx::test::NumberedLabFleet;
using vx::test::RunUntil;

QString Text(uint32_t id) { return vx::res::LoadText(id); }
std::string Serial(int n) { return NumberedLabCamera(n).serial; }

// A section's code or the device time, the lock-defaults request: what a run sends.
bool RunCode(int code)
{
    return code == 1005 || code == 1004 || std::any_of(ConfigSections().begin(), ConfigSections().end(),
                                                       [code](const ConfigSection& s) { return s.code == code; }) ||
           code == 522;
}

class ConfigRunLabTest : public vx::test::CoreLab {
protected:
    void startWith(int cameras, const std::function<void(camsim::FleetSpec&)>& adjust = {})
    {
        camsim::FleetSpec fleet = NumberedLabFleet(cameras);
        if (adjust)
            adjust(fleet);
        startLab(std::move(fleet));
        port->notificationHandler = [this](const vx::access::WindowNotification& n) { core->handleNotification(n); };
        searchAndWait();
        ASSERT_EQ(core->table().RowCount(), cameras);
        for (int row = 0; row < cameras; ++row)
            core->table().SetTicked(row, true);
    }
    // Runs "执行修改" with `block` and waits until every worker is done and the controls are back.
    void runToEnd(const vx::settings::ConfigSettings& block)
    {
        core->settingsFile().settings() = block;
        const int finished = port->commandsFinished;
        core->executeConfig();
        ASSERT_TRUE(RunUntil([&] { return port->commandsFinished > finished; }, 120000)) << "the run did not end";
    }
    std::vector<camsim::ReceivedDocument> sent(int n)
    {
        camsim::CameraSnapshot snap;
        EXPECT_TRUE(sim->snapshot(static_cast<size_t>(sim->findCamera(Serial(n))), snap));
        std::vector<camsim::ReceivedDocument> documents;
        std::copy_if(snap.documents.begin(), snap.documents.end(), std::back_inserter(documents),
                     [](const camsim::ReceivedDocument& d) { return RunCode(d.code); });
        return documents;
    }
    QString status(int n) { return cell(Serial(n), vx::access::StatusColumn); }
};

TEST_F(ConfigRunLabTest, EverySectionArrivesAsBuiltInTheFixedOrderThenTheLock)
{
    startWith(1);
    vx::settings::ConfigSettings block = vx::test::AcceptableSettings();
    block.lockDefaults = 1;
    runToEnd(block);

    std::vector<std::pair<int, std::string>> expected;
    for (const ReplyFlag flag : ApplyOrder()) {
        const ConfigSection& section = SectionOf(flag);
        if (!SectionApplied(block, section))
            continue;
        for (const SectionDocument& document : BuildSection(block, section))
            expected.emplace_back(document.code, CutToBuffer(document.text, section.bufferSize));
    }
    expected.emplace_back(1004, "");
    const auto documents = sent(1);
    ASSERT_EQ(documents.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(documents[i].code, expected[i].first) << i;
        EXPECT_EQ(documents[i].text, expected[i].second) << i;
        EXPECT_TRUE(documents[i].accepted) << documents[i].code << " " << documents[i].reason;
    }
    EXPECT_EQ(status(1), Text(ids::CfgVideoCapture) + Text(ids::CfgSucceeded));
    EXPECT_EQ(device(Serial(1))->done.load(), 1);
}

// "执行修改" that starts no worker: an empty list asks for a selection, rows of which none is
// ticked start nothing without a word; either way the controls come back and no camera is sent
// anything.
TEST_F(ConfigRunLabTest, ExecuteWithoutATickedRowStartsNothing)
{
    startWith(1);
    core->table().SetTicked(0, false);
    const vx::settings::ConfigSettings block = vx::test::AcceptableSettings();
    const struct {
        const char* name;
        bool emptyList;
        std::vector<QString> messages;
    } cases[] = {
        {"rows, none ticked", false, {}},
        {"no rows", true, {Text(ids::SelectDeviceFirst)}},
    };
    for (const auto& c : cases) {
        if (c.emptyList)
            core->discovery().ClearTable();
        port->recordedPrompts.messages.clear();
        runToEnd(block);
        EXPECT_EQ(port->recordedPrompts.messages, c.messages) << c.name;
        EXPECT_TRUE(port->commandControlsEnabled) << c.name;
        EXPECT_TRUE(sent(1).empty()) << c.name;
    }
}

// A run device without a session logs in itself, through the login service: a camera that
// accepts gets its sections; one that denies the login shows the failure, receives nothing and
// keeps no session.
TEST_F(ConfigRunLabTest, ARunDeviceWithoutASessionLogsInAndADeniedLoginSendsNothing)
{
    startWith(2);
    for (int n : {1, 2})
        core->access().Logout(device(Serial(n)));
    camsim::Faults denied;
    denied.refuseLogin = true;
    ASSERT_TRUE(sim->setFaults(static_cast<size_t>(sim->findCamera(Serial(2))), denied));
    runToEnd(vx::test::AcceptableSettings());

    EXPECT_FALSE(sent(1).empty());
    EXPECT_EQ(device(Serial(1))->loginState.load(), LoginState::LoggedIn);
    EXPECT_GT(device(Serial(1))->sessionHandle.load(), 0);
    EXPECT_TRUE(sent(2).empty());
    EXPECT_EQ(status(2), Text(ids::CfgLoginFailed));
    EXPECT_EQ(device(Serial(2))->loginState.load(), LoginState::Failed);
    EXPECT_EQ(device(Serial(2))->sessionHandle.load(), 0);
    EXPECT_TRUE(RunUntil([&] { return sim->sessionCount(static_cast<size_t>(sim->findCamera(Serial(2)))) == 0; }))
        << "the denied session was logged out";
}

struct FailingCase {
    const char* name;
    std::function<void(vx::settings::ConfigSettings&)> tick; // ticks the one section to send
    std::function<void(camsim::Faults&)> fault;
    int sentCode;          // the code each attempt sends; 0: none
    uint32_t label;
};

TEST_F(ConfigRunLabTest, AFailingSectionIsTriedTwiceThenShowsItsFailureAndTheDeviceIsDone)
{
    const FailingCase cases[] = {
        {"silentCamera", [](vx::settings::ConfigSettings& b) { b.p2p.apply = 1; },
         [](camsim::Faults& f) { f.silentCodes = {335}; }, 335, ids::CfgCloudPlatform},
        {"refusingCameraBit31", [](vx::settings::ConfigSettings& b) { b.motion.apply = 1; },
         [](camsim::Faults& f) { f.refuseCodes = {822}; }, 822, ids::CfgMotionDetection},
        {"volumeWithNeitherSwitch",
         [](vx::settings::ConfigSettings& b) {
             b.volume.apply = 1;
             b.volume.captureOn = b.volume.playOn = 0;
         },
         {}, 0, ids::CfgVolume},
    };
    startWith(static_cast<int>(std::size(cases)), [&](camsim::FleetSpec& fleet) {
        for (size_t i = 0; i < std::size(cases); ++i)
            if (cases[i].fault)
                cases[i].fault(fleet.cameras[i].faults);
    });
    // One run, one section per camera: each camera's block is the same, so tick all three and
    // let the cameras' faults decide; a camera without the fault accepts its sections.
    vx::settings::ConfigSettings block = vx::test::AcceptableSettings();
    for (const ConfigSection& section : ConfigSections())
        if (section.applyFlag)
            const_cast<int32_t&>(*section.applyFlag(block)) = 0;
    for (const FailingCase& c : cases)
        c.tick(block);
    runToEnd(block);

    for (size_t i = 0; i < std::size(cases); ++i) {
        const FailingCase& c = cases[i];
        const auto documents = sent(static_cast<int>(i) + 1);
        if (c.sentCode) {
            EXPECT_EQ(std::count_if(documents.begin(), documents.end(),
                                    [&](const camsim::ReceivedDocument& d) { return d.code == c.sentCode; }),
                      2)
                << c.name;
        }
        EXPECT_EQ(std::count_if(documents.begin(), documents.end(),
                                [](const camsim::ReceivedDocument& d) { return d.code == 527 || d.code == 522; }),
                  0)
            << c.name;
        EXPECT_EQ(device(Serial(static_cast<int>(i) + 1))->done.load(), 1) << c.name;
    }
    // The refused camera's motion flag ends rejected, the silent one's without an answer.
    EXPECT_EQ(device(Serial(1))->replyFlags[static_cast<int>(ReplyFlag::CloudPlatform)].load(), ReplyFlagState::Waiting);
    EXPECT_EQ(device(Serial(2))->replyFlags[static_cast<int>(ReplyFlag::MotionDetection)].load(),
              ReplyFlagState::Refused);
    // Every camera ends on its first failed section in the run's order (the volume section
    // comes before the motion section), whatever the later sections did; the summary follows.
    EXPECT_EQ(status(1), Text(ids::CfgCloudPlatform) + Text(ids::CfgFailed));
    EXPECT_EQ(status(2), Text(ids::CfgVolume) + Text(ids::CfgFailed));
    EXPECT_EQ(status(3), Text(ids::CfgVolume) + Text(ids::CfgFailed));
    EXPECT_EQ(port->recordedPrompts.messages,
              std::vector<QString>{vx::batch::BatchSummaryText(ids::ConfigSummary, 0, 3)});
}

// A refused section followed by an accepted one: the row keeps the refusal, not the later
// success, and the run ends with its summary; a camera that took every section ends on its
// last one and counts as a success.
TEST_F(ConfigRunLabTest, ARowEndsWithItsFirstFailedSectionAndTheRunWithASummary)
{
    startWith(2, [](camsim::FleetSpec& fleet) { fleet.cameras[0].faults.refuseCodes = {620}; });
    vx::settings::ConfigSettings block = vx::test::AcceptableSettings();
    for (const ConfigSection& section : ConfigSections())
        if (section.applyFlag)
            const_cast<int32_t&>(*section.applyFlag(block)) = 0;
    block.stream.apply = 1;
    block.language = {1, 0};
    runToEnd(block);

    EXPECT_EQ(status(1), Text(ids::CfgStreaming) + Text(ids::CfgFailed));
    EXPECT_EQ(status(2), Text(ids::CfgDeviceLanguage) + Text(ids::CfgSucceeded));
    EXPECT_EQ(port->recordedPrompts.messages,
              std::vector<QString>{vx::batch::BatchSummaryText(ids::ConfigSummary, 1, 1)});
    // What the cameras hold: the refused camera still took the later section.
    const auto documents = sent(1);
    ASSERT_EQ(documents.size(), 3u);
    EXPECT_EQ(documents[0].code, 620);
    EXPECT_FALSE(documents[0].accepted);
    EXPECT_EQ(documents[1].code, 620);
    EXPECT_FALSE(documents[1].accepted);
    EXPECT_EQ(documents[2].code, 227);
    EXPECT_TRUE(documents[2].accepted);
    for (int n : {1, 2}) {
        camsim::CameraSnapshot snap;
        ASSERT_TRUE(sim->snapshot(static_cast<size_t>(sim->findCamera(Serial(n))), snap));
        EXPECT_EQ(snap.language, "zh_cn") << n;
    }
}

TEST_F(ConfigRunLabTest, LockDefaultsIsRequestedOncePerDeviceAfterTheLastSection)
{
    startWith(2);
    vx::settings::ConfigSettings block{};
    block.language = {1, 0};
    block.maintain = {1, 1, 7, {2, 0, 0}};
    block.lockDefaults = 1;
    runToEnd(block);
    for (int n : {1, 2}) {
        const auto documents = sent(n);
        ASSERT_EQ(documents.size(), 3u) << n;
        EXPECT_EQ(documents[0].code, 228);
        EXPECT_EQ(documents[1].code, 227);
        EXPECT_EQ(documents[2].code, 1004);
    }
    camsim::CameraSnapshot snap;
    ASSERT_TRUE(sim->snapshot(static_cast<size_t>(sim->findCamera(Serial(1))), snap));
    EXPECT_EQ(snap.language, "zh_cn");
}


// One static address for every ticked camera: each camera takes it, reboots, its row shows the
// countdown and then the new address, and once both are done both rows show the conflict.
TEST_F(ConfigRunLabTest, EthernetGivesEveryCameraTheAddressRebootsItAndMarksTheConflict)
{
    startWith(2);
    vx::settings::ConfigSettings block = vx::test::AcceptableSettings();
    for (const ConfigSection& section : ConfigSections())
        if (section.applyFlag)
            const_cast<int32_t&>(*section.applyFlag(block)) = 0;
    block.lan.apply = 1;
    vx::platform::CopyToField(block.lan.IPAddress, "127.0.9.200");
    std::vector<QString> statuses;
    port->rowUpdateHandler = [&](const vx::access::RowUpdate& update) {
        core->discovery().ApplyRowUpdate(update);
        if (update.column() == vx::access::StatusColumn)
            statuses.push_back(update.text());
    };
    runToEnd(block);

    const QString countdown = Text(ids::CfgEthernet) + Text(ids::CfgRestarting);
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), countdown + QStringLiteral("20s")), statuses.end());
    for (int n : {1, 2}) {
        EXPECT_EQ(cell(Serial(n), vx::access::AddressColumn), QStringLiteral("127.0.9.200")) << n;
        EXPECT_EQ(status(n), Text(ids::IpConflict)) << n;
        camsim::CameraSnapshot snap;
        ASSERT_TRUE(sim->snapshot(static_cast<size_t>(sim->findCamera(Serial(n))), snap));
        EXPECT_EQ(snap.reboots, 1) << n;
        EXPECT_EQ(snap.state.ip, "127.0.9.200") << n;
    }
}

// The address updates of the run's last devices may still wait in the row queue when the run's
// end arrives: the end applies them first, so the count of changed addresses is whole.
TEST_F(ConfigRunLabTest, TheEndOfARunCountsAddressUpdatesStillQueued)
{
    startWith(2);
    core->settingsFile().settings().lan.apply = 1;
    vx::platform::CopyToField(core->settingsFile().settings().lan.IPAddress, "127.0.9.201");
    core->access().BeginCommand();
    core->access().state().addressUpdateCount.store(0);
    for (int n : {1, 2}) {
        const DevicePtr d = device(Serial(n));
        vx::platform::CopyToField(d->ipAddress, "127.0.9.201");
        d->done.store(1);
        core->configRun().devices().append(d);
        core->access().rows().postRowUpdate(d, vx::access::AddressColumn); // queued, not applied
    }
    EXPECT_TRUE(core->handleNotification(RunFinishedEvent()));
    for (int n : {1, 2})
        EXPECT_EQ(core->table().GetCellText(rowOf(Serial(n)), vx::access::StatusColumn), Text(ids::IpConflict)) << n;
}

// A time configuration the SDK refuses to send (here: a session it does not know) shows its
// failure at once, and the worker still waits the whole reply time before the final failure.
TEST_F(ConfigRunLabTest, ARefusedClockSendStillWaitsTheWholeReplyTime)
{
    startWith(1);
    vx::settings::ConfigSettings block = vx::test::AcceptableSettings();
    for (const ConfigSection& section : ConfigSections())
        if (section.applyFlag)
            const_cast<int32_t&>(*section.applyFlag(block)) = 0;
    block.clock.apply = 1;
    device(Serial(1))->sessionHandle.store(0x7FFF0000); // still "logged in": no new login
    std::vector<QString> statuses;
    port->rowUpdateHandler = [&](const vx::access::RowUpdate& update) {
        core->discovery().ApplyRowUpdate(update);
        if (update.column() == vx::access::StatusColumn)
            statuses.push_back(update.text());
    };
    const uint32_t start = vx::platform::GetTickCount();
    runToEnd(block);
    const uint32_t elapsed = vx::platform::GetTickCount() - start;

    const QString failed = Text(ids::CfgClock) + Text(ids::CfgFailed);
    const auto refused = std::find(statuses.begin(), statuses.end(), failed);
    ASSERT_NE(refused, statuses.end());
    const QString counting = Text(ids::CfgClock) + QStringLiteral("...");
    EXPECT_NE(std::find_if(refused, statuses.end(), [&](const QString& s) { return s.startsWith(counting); }),
              statuses.end())
        << "the refused send did not wait for the reply";
    // Both attempts waited the whole reply time (a lower bound: a slow machine only adds to it;
    // without the waits the run takes the retry pause and the label pauses alone).
    EXPECT_GE(elapsed, 2 * ReplyWaitMs);
    EXPECT_EQ(status(1), failed);
    EXPECT_TRUE(sent(1).empty());
}

// A command started while a run waits for a camera's reply works on its own lists: the reply
// still finds the run's device, so the section is accepted once and the camera's outcome is a
// success (the reboot of another camera does not empty the run).
TEST_F(ConfigRunLabTest, ARebootOfAnotherCameraDuringTheWaitLeavesTheRunAlone)
{
    startWith(2, [](camsim::FleetSpec& fleet) { fleet.cameras[0].faults.delayMs = 4000; });
    core->table().SetTicked(rowOf(Serial(2)), false);
    vx::settings::ConfigSettings block = vx::test::AcceptableSettings();
    for (const ConfigSection& section : ConfigSections())
        SetSectionApplied(block, section, std::string_view(section.root) == "JpegConfig");
    core->settingsFile().settings() = block;
    core->executeConfig();
    ASSERT_TRUE(core->configRun().running());
    // The camera has the section; its (delayed) reply has not come yet.
    ASSERT_TRUE(RunUntil([&] { return !sent(1).empty(); }));
    core->table().SetTicked(rowOf(Serial(1)), false);
    core->table().SetTicked(rowOf(Serial(2)), true);
    core->batch().RebootDevices();
    const auto runEnded = [&] {
        return std::find_if(port->commandsEnded.begin(), port->commandsEnded.end(), [](const auto& e) {
                   return e.kind == vx::access::CommandKind::ConfigRun;
               }) != port->commandsEnded.end();
    };
    ASSERT_TRUE(RunUntil([&] { return runEnded() && state.busy.load() == 0; }, 120000));

    const auto documents = sent(1);
    EXPECT_EQ(std::count_if(documents.begin(), documents.end(), [](const camsim::ReceivedDocument& d) {
                  return d.code == 526 && d.accepted;
              }),
              1);
    EXPECT_FALSE(status(1).contains(Text(ids::CfgFailed))) << status(1).toStdString();
    camsim::CameraSnapshot other;
    ASSERT_TRUE(sim->snapshot(static_cast<size_t>(sim->findCamera(Serial(2))), other));
    EXPECT_EQ(other.reboots, 1);
    const auto run = std::find_if(port->commandsEnded.begin(), port->commandsEnded.end(),
                                  [](const auto& e) { return e.kind == vx::access::CommandKind::ConfigRun; });
    ASSERT_NE(run, port->commandsEnded.end());
    ASSERT_EQ(run->outcomes.size(), 1u);
    EXPECT_TRUE(run->outcomes[0].succeeded()) << run->outcomes[0].step;
}

// Every accepted section is read back: a camera that stores what it was sent is verified, one
// that stores another value or keeps its old state fails with the read-back's text naming the
// first attribute that differs, and each camera's documents show the read after the write.
TEST_F(ConfigRunLabTest, AnAcceptedSectionIsReadBackAndADifferenceFailsNamingTheAttribute)
{
    startWith(3, [](camsim::FleetSpec& fleet) {
        ASSERT_TRUE(camsim::ParseFaults("normalise:Overlay.Transparency=0", fleet.cameras[1].faults));
        ASSERT_TRUE(camsim::ParseFaults("ignore-writes", fleet.cameras[2].faults));
    });
    vx::settings::ConfigSettings block = vx::test::AcceptableSettings();
    for (const ConfigSection& section : ConfigSections())
        SetSectionApplied(block, section, std::string_view(section.root) == "Overlay");
    ASSERT_NE(block.overlay.Transparency, 0);
    runToEnd(block);

    const auto run = std::find_if(port->commandsEnded.begin(), port->commandsEnded.end(),
                                  [](const auto& e) { return e.kind == vx::access::CommandKind::ConfigRun; });
    ASSERT_NE(run, port->commandsEnded.end());
    ASSERT_EQ(run->outcomes.size(), 3u);
    const auto outcomeOf = [&](int n) {
        const DevicePtr wanted = device(Serial(n));
        return *std::find_if(run->outcomes.begin(), run->outcomes.end(),
                             [&](const vx::access::CommandOutcome& o) { return o.device == wanted; });
    };
    EXPECT_TRUE(outcomeOf(1).succeeded());
    EXPECT_EQ(outcomeOf(1).verification, vx::access::Verification::Verified);
    for (const int n : {2, 3}) {
        const vx::access::CommandOutcome outcome = outcomeOf(n);
        EXPECT_EQ(outcome.result, vx::access::OutcomeResult::Failed) << n;
        EXPECT_EQ(outcome.verification, vx::access::Verification::Differs) << n;
        EXPECT_EQ(outcome.step, "Overlay") << n;
        EXPECT_EQ(status(n), vx::access::ReadBackFailureText(outcome.differing)) << n;
    }
    EXPECT_EQ(outcomeOf(2).differing, "Overlay.Transparency");

    const int overlayRead = vx::access::ReadCodeOf(525);
    for (const int n : {1, 2, 3}) {
        camsim::CameraSnapshot snap;
        ASSERT_TRUE(sim->snapshot(static_cast<size_t>(sim->findCamera(Serial(n))), snap));
        const auto write = std::find_if(snap.documents.begin(), snap.documents.end(),
                                        [](const camsim::ReceivedDocument& d) { return d.code == 525; });
        ASSERT_NE(write, snap.documents.end()) << n;
        EXPECT_TRUE(write->accepted) << n;
        EXPECT_TRUE(std::any_of(write, snap.documents.end(),
                                [&](const camsim::ReceivedDocument& d) { return d.code == overlayRead; }))
            << "no read-back after the write on camera " << n;
    }
}

// With the read-back switched off the run is what it always was: accepted is a success and
// nothing is read.
TEST_F(ConfigRunLabTest, WithTheReadBackOffNothingIsRead)
{
    startWith(1, [](camsim::FleetSpec& fleet) {
        ASSERT_TRUE(camsim::ParseFaults("ignore-writes", fleet.cameras[0].faults));
    });
    core->access().setReadBack(false);
    vx::settings::ConfigSettings block = vx::test::AcceptableSettings();
    for (const ConfigSection& section : ConfigSections())
        SetSectionApplied(block, section, std::string_view(section.root) == "Overlay");
    runToEnd(block);

    ASSERT_FALSE(port->commandsEnded.empty());
    const vx::access::CommandOutcome& outcome = port->commandsEnded.back().outcomes.at(0);
    EXPECT_TRUE(outcome.succeeded());
    EXPECT_EQ(outcome.verification, vx::access::Verification::NotRead);
    camsim::CameraSnapshot snap;
    ASSERT_TRUE(sim->snapshot(static_cast<size_t>(sim->findCamera(Serial(1))), snap));
    EXPECT_TRUE(std::none_of(snap.documents.begin(), snap.documents.end(), [](const camsim::ReceivedDocument& d) {
        return d.code >= vx::access::ReadCodeBase;
    }));
}

} // namespace
} // namespace vx::config
