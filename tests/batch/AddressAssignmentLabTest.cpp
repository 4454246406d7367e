// Address assignment end to end: the real core against the in-process simulator, the cameras'
// own state telling what they were sent.

#include "access/ReadBackText.h"
#include "batch/AddressAssignment.h"
#include "batch/BatchEvents.h"
#include "batch/BatchSummary.h"
#include "platform/CodePage.h"
#include "resources/StringIds.h"
#include "sdk/netsdk/CallProbe.h"
#include "resources/StringTables.h"
#include "settings/SettingsFile.h"
#include "support/CallRecorder.h"
#include "support/CoreLab.h"

#include <atomic>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

namespace vx::batch {
namespace {

using vx::test::NumberedLabCamera;
using vx::test::NumberedLabFleet;
using vx::test::RunUntil;

QString Text(uint32_t id) { return vx::res::LoadText(id); }
std::string Serial(int n) { return NumberedLabCamera(n).serial; }

// Takes a camera off the network the moment the next verification search starts (on the thread
// that starts it, before the SDK does anything): the camera took its change but is never found.
class OfflineAtNextSearch final {
public:
    OfflineAtNextSearch(camsim::Simulator& sim, size_t index)
    {
        s_index.store(index);
        s_sim.store(&sim);
        vx::netsdk::SetCallProbe(&probe);
    }
    ~OfflineAtNextSearch()
    {
        vx::netsdk::SetCallProbe(nullptr);
        s_sim.store(nullptr);
    }
    OfflineAtNextSearch(const OfflineAtNextSearch&) = delete;
    OfflineAtNextSearch& operator=(const OfflineAtNextSearch&) = delete;

private:
    static void probe(const char* function)
    {
        if (std::strcmp(function, "IP_NET_DVR_StartSearchIPC") != 0)
            return;
        if (camsim::Simulator* sim = s_sim.exchange(nullptr))
            sim->setOnline(s_index.load(), false);
    }
    static inline std::atomic<camsim::Simulator*> s_sim{nullptr};
    static inline std::atomic<size_t> s_index{0};
};

using vx::access::CommandOutcome;
using vx::access::OutcomeResult;
using vx::access::Verification;

class AddressAssignmentLabTest : public vx::test::CoreLab {
protected:
    // A numbered lab of `cameras` whose cameras the test may adjust, searched and all ticked.
    void startWith(int cameras, const std::function<void(camsim::FleetSpec&)>& adjust = {})
    {
        camsim::FleetSpec fleet = NumberedLabFleet(cameras);
        for (camsim::CameraSpec& c : fleet.cameras)
            c.gateway = "192.168.1.254"; // differs from the gateway mode 0 writes
        if (adjust)
            adjust(fleet);
        startLab(std::move(fleet));
        port->notificationHandler = [this](const vx::access::WindowNotification& n) { core->handleNotification(n); };
        searchAndWait();
        ASSERT_EQ(core->table().RowCount(), cameras);
        tickAll(true);
    }
    void tickAll(bool ticked)
    {
        for (int row = 0; row < core->table().RowCount(); ++row)
            core->table().SetTicked(row, ticked);
    }
    AddressAssignment& assignment() { return core->addressAssignment(); }
    vx::settings::AddressAssignSettings& assign() { return core->settingsFile().settings().assign; }
    void setAssign(int mode, const char* start, const char* mask = "", const char* gateway = "")
    {
        assign().mode = mode;
        vx::platform::CopyToField(assign().startAddress, start);
        vx::platform::CopyToField(assign().subnetMask, mask);
        vx::platform::CopyToField(assign().gateway, gateway);
    }
    // Runs a command of the assignment and waits until the controls are back.
    void runToEnd(const std::function<void()>& command)
    {
        const int finished = port->commandsFinished;
        command();
        ASSERT_TRUE(RunUntil([&] { return !assignment().active() && port->commandsFinished > finished; }, 60000))
            << "the command did not end";
        EXPECT_TRUE(port->commandControlsEnabled);
        EXPECT_EQ(state.busy.load(), 0);
    }
    camsim::CameraSpec camera(int n)
    {
        camsim::CameraSnapshot snap;
        EXPECT_TRUE(sim->snapshot(static_cast<size_t>(sim->findCamera(Serial(n))), snap));
        return snap.state;
    }
    int addressChanges(int n)
    {
        camsim::CameraSnapshot snap;
        EXPECT_TRUE(sim->snapshot(static_cast<size_t>(sim->findCamera(Serial(n))), snap));
        return snap.addressChanges;
    }
    bool notified(int code) const
    {
        return std::find(port->notifications.begin(), port->notifications.end(), code) != port->notifications.end();
    }
    std::vector<QString>& messages() { return port->recordedPrompts.messages; }
    void takeOffline(int n, uint32_t ms)
    {
        const size_t index = static_cast<size_t>(sim->findCamera(Serial(n)));
        ASSERT_TRUE(sim->setRebootMs(index, ms));
        ASSERT_TRUE(sim->reboot(index));
    }
    void expectRow(int n, const char* address, uint32_t status) { expectRow(n, address, Text(status)); }
    void expectRow(int n, const char* address, const QString& status)
    {
        SCOPED_TRACE(Serial(n));
        EXPECT_EQ(cell(Serial(n), 0), QString::fromUtf8(address));
        EXPECT_EQ(core->table().GetCellLinkText(rowOf(Serial(n)), 0), QStringLiteral("http://") + address);
        EXPECT_EQ(cell(Serial(n), 3), status);
        EXPECT_EQ(RecordText(*device(Serial(n)), device(Serial(n))->ipAddress), address);
    }
    // A device of another kind on the cameras' adapter (a recorder, a decoder).
    static void addDevice(camsim::FleetSpec& fleet, const char* serial, const char* type, const char* address,
                          const char* adapter = "eth0")
    {
        camsim::CameraSpec other = NumberedLabCamera(static_cast<int>(fleet.cameras.size()) + 1);
        other.serial = serial;
        other.type = type;
        other.ip = address;
        other.adapters = {adapter};
        fleet.cameras.push_back(other);
    }
    // The simulator's list: every device's serial by its address ("list" of the control channel).
    std::multimap<std::string, std::string> listedAddresses()
    {
        std::multimap<std::string, std::string> listed;
        std::istringstream lines(sim->control("list"));
        std::string line;
        std::getline(lines, line); // "ok"
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string index, serial, address;
            words >> index >> serial >> address;
            listed.emplace(address, serial);
        }
        return listed;
    }
    void expectNoSharedAddress()
    {
        const std::multimap<std::string, std::string> listed = listedAddresses();
        EXPECT_EQ(listed.size(), sim->cameraCount());
        for (auto it = listed.begin(); it != listed.end(); ++it)
            EXPECT_EQ(listed.count(it->first), 1u) << it->first << " is held by " << listed.count(it->first);
    }
    // The outcome of camera n in the last ended command.
    CommandOutcome outcomeOf(int n)
    {
        EXPECT_FALSE(port->commandsEnded.empty());
        if (port->commandsEnded.empty())
            return {};
        for (const CommandOutcome& outcome : port->commandsEnded.back().outcomes)
            if (outcome.device == device(Serial(n)))
                return outcome;
        ADD_FAILURE() << Serial(n) << " has no outcome";
        return {};
    }
    void expectVerified(int n)
    {
        const CommandOutcome outcome = outcomeOf(n);
        EXPECT_TRUE(outcome.succeeded()) << Serial(n) << " failed at " << outcome.step;
        EXPECT_EQ(outcome.verification, Verification::Verified) << Serial(n);
    }
    void expectDiffers(int n, std::string_view attribute)
    {
        const CommandOutcome outcome = outcomeOf(n);
        EXPECT_EQ(outcome.result, OutcomeResult::Failed) << Serial(n);
        EXPECT_EQ(outcome.step, steps::VerifyAddress) << Serial(n);
        EXPECT_EQ(outcome.verification, attribute.empty() ? Verification::Unanswered : Verification::Differs)
            << Serial(n);
        EXPECT_EQ(outcome.differing, attribute) << Serial(n);
    }
};

TEST_F(AddressAssignmentLabTest, AutomaticModeEndsSilentlyWithEveryCameraAtItsNewAddress)
{
    startWith(3, [](camsim::FleetSpec& f) { f.cameras[1].mask = "255.255.0.0"; });
    setAssign(0, "", "255.0.0.0", "9.9.9.9"); // mask and gateway of the settings are not used in mode 0
    runToEnd([&] { assignment().ChangeAddresses(); });

    // The PC is 192.168.1.3: its host number is skipped; .4 is free once camera 1 left .11.
    const char* expected[] = {"192.168.1.4", "192.168.1.5", "192.168.1.6"};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(camera(n).ip, expected[n - 1]);
        EXPECT_EQ(camera(n).gateway, "192.168.1.1"); // the PC's prefix and 1
        expectRow(n, expected[n - 1], ids::AddressChangeSucceeded);
    }
    EXPECT_EQ(camera(1).mask, "255.255.255.0"); // the masks as the cameras reported them
    EXPECT_EQ(camera(2).mask, "255.255.0.0");
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(notified(MsgAddressChangeFinished));

    // The start address followed each step and is in the file.
    vx::settings::SettingsFile saved(settingsDir.path().toStdString());
    ASSERT_EQ(saved.LoadSettings(), vx::settings::kSettingsLoaded);
    EXPECT_EQ(vx::platform::FieldText(saved.settings().assign.startAddress), "192.168.1.7");
}

struct ModeCase {
    const char* name;
    int mode;
    const char* start;
    const char* addresses[2];
};

class AddressModeLabTest : public AddressAssignmentLabTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(AddressModeLabTest, WritesTheSettingsMaskAndGateway)
{
    const ModeCase& c = GetParam();
    startWith(2);
    setAssign(c.mode, c.start, "255.255.0.0", "192.168.7.1");
    runToEnd([&] { assignment().ChangeAddresses(); });
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(camera(n).ip, c.addresses[n - 1]);
        EXPECT_EQ(camera(n).mask, "255.255.0.0");
        EXPECT_EQ(camera(n).gateway, "192.168.7.1");
        expectRow(n, c.addresses[n - 1], ids::AddressChangeSucceeded);
    }
    EXPECT_TRUE(messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, AddressModeLabTest,
                         ::testing::Values(ModeCase{"StartAddress", 1, "192.168.7.254", {"192.168.7.254", "192.168.7.255"}},
                                           ModeCase{"Fixed", 2, "192.168.7.9", {"192.168.7.9", "192.168.7.9"}}),
                         [](const ::testing::TestParamInfo<ModeCase>& p) { return std::string(p.param.name); });

TEST_F(AddressAssignmentLabTest, RefusedChangeShowsTheFailureAndRestoresTheRecord)
{
    startWith(2, [](camsim::FleetSpec& f) { f.cameras[1].faults.refuseAddress = true; });
    setAssign(0, "");
    runToEnd([&] { assignment().ChangeAddresses(); });

    EXPECT_EQ(camera(1).ip, "192.168.1.4");
    expectRow(1, "192.168.1.4", ids::AddressChangeSucceeded);
    // Camera 2 refused: its row and record keep the old values, the verification does not wait
    // for it, and the command ends without a summary.
    EXPECT_EQ(camera(2).ip, "192.168.1.12");
    expectRow(2, "192.168.1.12", ids::AddressChangeFailed);
    const DevicePtr refused = device(Serial(2));
    EXPECT_EQ(RecordText(*refused, refused->gateway), "192.168.1.254");
    EXPECT_EQ(RecordText(*refused, refused->subnetMask), "255.255.255.0");
    EXPECT_TRUE(messages().empty());

    // The same as data: camera 1 verified at its new address, camera 2 refused the change with
    // the SDK's answer; each change's step started and ended.
    ASSERT_TRUE(RunUntil([&] { return !port->commandsEnded.empty(); }));
    const auto& ended = port->commandsEnded.back();
    EXPECT_EQ(ended.kind, vx::access::CommandKind::AddressChange);
    ASSERT_EQ(ended.outcomes.size(), 2u);
    EXPECT_TRUE(ended.outcomes[0].succeeded()) << ended.outcomes[0].step;
    EXPECT_EQ(ended.outcomes[1].result, vx::access::OutcomeResult::Failed);
    EXPECT_EQ(ended.outcomes[1].step, steps::Modify);
    EXPECT_TRUE(ended.outcomes[1].answer.has_value());
    for (int n = 1; n <= 2; ++n) {
        const auto stepsOf = [&](vx::access::StepState wanted) {
            return std::count_if(port->steps.begin(), port->steps.end(), [&](const auto& seen) {
                return seen.device == device(Serial(n)) && seen.step == steps::Modify && seen.state == wanted;
            });
        };
        EXPECT_EQ(stepsOf(vx::access::StepState::Started), 1) << n;
        EXPECT_EQ(stepsOf(vx::access::StepState::Done), 1) << n;
    }
}

// A camera that says yes and keeps its address fails its read-back naming the address; its row and
// record say where it really is, and that address is never handed to another camera, not in this
// change (start .11: without its old address taken, the third camera's turn would find .12
// free) nor in the next one started at .12.
TEST_F(AddressAssignmentLabTest, CameraThatKeepsItsAddressFailsItsReadBackAndKeepsThatAddressTaken)
{
    startWith(3, [](camsim::FleetSpec& f) { f.cameras[1].faults.keepAddress = true; });
    setAssign(1, "192.168.1.11", "255.255.255.0", "192.168.1.1");
    runToEnd([&] { assignment().ChangeAddresses(); });

    EXPECT_EQ(camera(1).ip, "192.168.1.14"); // .11 to .13 are the search's
    EXPECT_EQ(camera(2).ip, "192.168.1.12");
    EXPECT_EQ(camera(3).ip, "192.168.1.16"); // .15 went to camera 2
    expectRow(1, "192.168.1.14", ids::AddressChangeSucceeded);
    expectRow(2, "192.168.1.12", vx::access::ReadBackFailureText("IPAddress"));
    expectRow(3, "192.168.1.16", ids::AddressChangeSucceeded);
    // The record holds the camera's own mask and gateway, not what it was sent.
    const DevicePtr kept = device(Serial(2));
    EXPECT_EQ(RecordText(*kept, kept->gateway), "192.168.1.254");
    EXPECT_EQ(RecordText(*kept, kept->subnetMask), "255.255.255.0");
    expectVerified(1);
    expectDiffers(2, "IPAddress");
    expectVerified(3);
    expectNoSharedAddress();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], BatchSummaryText(ids::AddressSummary, 2, 1));
    EXPECT_FALSE(notified(MsgAddressChangeFinished));

    // Once more from .12: the cameras skip it and everything this tool handed out.
    messages().clear();
    setAssign(1, "192.168.1.12", "255.255.255.0", "192.168.1.1");
    runToEnd([&] { assignment().ChangeAddresses(); });
    EXPECT_EQ(camera(1).ip, "192.168.1.17");
    EXPECT_EQ(camera(2).ip, "192.168.1.12");
    EXPECT_EQ(camera(3).ip, "192.168.1.19");
    expectRow(2, "192.168.1.12", vx::access::ReadBackFailureText("IPAddress"));
    expectDiffers(2, "IPAddress");
    expectNoSharedAddress();
}

// With the read-back setting off the verification reports as it always did; the record and row
// still say where the camera is.
TEST_F(AddressAssignmentLabTest, ReadBackWithoutTheSettingComparesTheAddressOnly)
{
    startWith(2, [](camsim::FleetSpec& f) { f.cameras[1].faults.keepAddress = true; });
    core->access().setReadBack(false);
    setAssign(0, "");
    runToEnd([&] { assignment().ChangeAddresses(); });
    // As it always was: a failure at the verification with the plain text, nothing read back.
    const CommandOutcome kept = outcomeOf(2);
    EXPECT_EQ(kept.result, OutcomeResult::Failed);
    EXPECT_EQ(kept.step, steps::VerifyAddress);
    EXPECT_EQ(kept.verification, Verification::NotRead);
    EXPECT_TRUE(kept.differing.empty());
    EXPECT_EQ(outcomeOf(1).verification, Verification::NotRead);
    EXPECT_TRUE(outcomeOf(1).succeeded());
    // Where the camera is still counts: row, record and the taken addresses.
    expectRow(2, "192.168.1.12", ids::AddressChangeFailed);
    expectRow(1, "192.168.1.4", ids::AddressChangeSucceeded);
    EXPECT_EQ(camera(2).ip, "192.168.1.12");
}

// Recorders and decoders are no rows, yet their addresses are in use: no camera is given one.
TEST_F(AddressAssignmentLabTest, RecordersAndDecodersOnTheSubnetKeepTheirAddressesToThemselves)
{
    startWith(3, [](camsim::FleetSpec& f) {
        addDevice(f, "NVR0001", "NVR", "192.168.1.4");
        addDevice(f, "DEC0001", "DEC", "192.168.1.5");
        addDevice(f, "MDEC0001", "MDEC", "192.168.1.7");
    });
    setAssign(0, "");
    runToEnd([&] { assignment().ChangeAddresses(); });

    const char* expected[] = {"192.168.1.6", "192.168.1.8", "192.168.1.9"};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(camera(n).ip, expected[n - 1]);
        expectRow(n, expected[n - 1], ids::AddressChangeSucceeded);
        expectVerified(n);
    }
    const std::multimap<std::string, std::string> listed = listedAddresses();
    for (const auto& [address, serial] : {std::pair{"192.168.1.4", "NVR0001"}, std::pair{"192.168.1.5", "DEC0001"},
                                          std::pair{"192.168.1.7", "MDEC0001"}}) {
        ASSERT_EQ(listed.count(address), 1u) << address;
        EXPECT_EQ(listed.find(address)->second, serial);
    }
    expectNoSharedAddress();
    EXPECT_TRUE(messages().empty());
}

// A camera that took the change and then left the network is never found by the verification:
// when the waiting is given up its read-back went unanswered, the others are judged on what the
// search holds, and both its old and its new address stay taken.
TEST_F(AddressAssignmentLabTest, CameraNeverFoundAfterItsChangeIsUnansweredAndBothItsAddressesStayTaken)
{
    startWith(3);
    setAssign(0, "");
    port->recordedPrompts.answerYes = false;
    const OfflineAtNextSearch leaves(*sim, static_cast<size_t>(sim->findCamera(Serial(2))));
    runToEnd([&] { assignment().ChangeAddresses(); });

    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], Text(ids::AddressChangeTimeout));
    expectVerified(1);
    expectDiffers(2, "");
    expectVerified(3);
    EXPECT_EQ(cell(Serial(2), 3), vx::access::ReadBackFailureText(""));
    EXPECT_EQ(camera(2).ip, "192.168.1.5");
    const vx::discovery::SeenAddresses& taken = core->discovery().seenAddresses();
    EXPECT_TRUE(taken.contains("192.168.1.12"));
    EXPECT_TRUE(taken.contains("192.168.1.5"));
}

TEST_F(AddressAssignmentLabTest, NothingTickedAsksToTickEveryRow)
{
    startWith(2);
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        tickAll(false);
        messages().clear();
        port->recordedPrompts.answerYes = yes;
        runToEnd([&] { assignment().ChangeAddresses(); });
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0], Text(ids::SelectAllQuestion));
        for (int row = 0; row < core->table().RowCount(); ++row)
            EXPECT_EQ(core->table().IsTicked(row), yes);
        EXPECT_EQ(addressChanges(1) + addressChanges(2), 0); // the user starts the command again
    }
}

TEST_F(AddressAssignmentLabTest, TimeoutAnsweredYesKeepsWaitingUntilTheCameraIsBack)
{
    startWith(2);
    setAssign(0, "");
    // Camera 2 is off the network during the change and well past the first time-out.
    takeOffline(2, 60000);
    port->recordedPrompts.answerYes = true;
    const int finished = port->commandsFinished;
    assignment().ChangeAddresses();
    ASSERT_TRUE(RunUntil([&] { return !messages().empty(); }, 60000));
    EXPECT_EQ(messages()[0], Text(ids::AddressChangeTimeout));
    EXPECT_TRUE(assignment().active());
    EXPECT_FALSE(port->commandControlsEnabled);
    EXPECT_EQ(port->commandsFinished, finished);

    ASSERT_TRUE(RunUntil([&] { return !assignment().active() && port->commandsFinished > finished; }, 60000));
    // The question came again every 15 s while the camera was away; nothing else was shown.
    for (const QString& message : messages())
        EXPECT_EQ(message, Text(ids::AddressChangeTimeout));
    EXPECT_TRUE(notified(MsgAddressChangeFinished));
    EXPECT_EQ(cell(Serial(1), 3), Text(ids::AddressChangeSucceeded));
    EXPECT_EQ(cell(Serial(2), 3), Text(ids::AddressChangeFailed)); // it never answered the change
}

TEST_F(AddressAssignmentLabTest, TimeoutAnsweredNoEndsWithoutSummary)
{
    startWith(2);
    setAssign(0, "");
    takeOffline(2, 600000);
    port->recordedPrompts.answerYes = false;
    runToEnd([&] { assignment().ChangeAddresses(); });
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], Text(ids::AddressChangeTimeout));
    EXPECT_FALSE(notified(MsgAddressChangeFinished));
    EXPECT_EQ(camera(1).ip, "192.168.1.4"); // the change itself happened
}

TEST_F(AddressAssignmentLabTest, AllNetworkSwitchesOnlySupportingCamerasInTheOtherState)
{
    startWith(4, [](camsim::FleetSpec& f) {
        f.cameras[0].allNetSupported = false;
        f.cameras[1].allNetSupported = true;
        f.cameras[2].allNetSupported = true;
        f.cameras[2].allNetEnabled = true;
        f.cameras[3].allNetSupported = true;
        f.cameras[3].faults.refuseAddress = true;
    });
    const QString untouchedStatus = cell(Serial(1), 3);
    const QString untouchedAllNet = cell(Serial(1), 2);
    const QString alreadyOnStatus = cell(Serial(3), 3);
    runToEnd([&] { assignment().SetAllNetwork(true); });

    EXPECT_EQ(cell(Serial(1), 3), untouchedStatus);
    EXPECT_EQ(cell(Serial(1), 2), untouchedAllNet);
    EXPECT_EQ(addressChanges(1), 0);
    EXPECT_FALSE(camera(1).allNetEnabled);

    EXPECT_EQ(cell(Serial(2), 3), Text(ids::ChangeSucceeded));
    EXPECT_EQ(cell(Serial(2), 2), Text(ids::AllNetworkEnabled));
    EXPECT_TRUE(camera(2).allNetEnabled);
    EXPECT_EQ(camera(2).ip, "192.168.1.12");

    EXPECT_EQ(cell(Serial(3), 3), alreadyOnStatus);
    EXPECT_EQ(addressChanges(3), 0);

    EXPECT_EQ(cell(Serial(4), 3), Text(ids::ChangeFailed));
    EXPECT_EQ(cell(Serial(4), 2), Text(ids::AllNetworkDisabled));
    EXPECT_EQ(device(Serial(4))->allNetEnabled, 0); // the record says what the camera has

    runToEnd([&] { assignment().SetAllNetwork(false); });
    EXPECT_FALSE(camera(2).allNetEnabled);
    EXPECT_FALSE(camera(3).allNetEnabled);
    EXPECT_EQ(cell(Serial(3), 2), Text(ids::AllNetworkDisabled));
    EXPECT_TRUE(messages().empty());

    tickAll(false);
    runToEnd([&] { assignment().SetAllNetwork(true); });
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], Text(ids::SelectDeviceFirst));
}

struct AllNetworkReadBackCase {
    const char* name;
    bool readBack;
    // Camera 2 says yes and keeps its state: what its outcome and row say.
    OutcomeResult keptResult;
    Verification keptVerification;
    bool keptRowFails; // the row names the attribute and shows the camera's real state
    Verification othersVerification;
};

class AllNetworkReadBackLabTest : public AddressAssignmentLabTest,
                                  public ::testing::WithParamInterface<AllNetworkReadBackCase> {};

// The search after the switches finds each switched camera and compares its all-network state
// with what was asked; the camera that kept its state fails naming AllNetConnectEnable. With the
// read-back off the switch reports as it always did.
TEST_P(AllNetworkReadBackLabTest, TheCameraThatKeptItsStateFailsNamingIt)
{
    const AllNetworkReadBackCase& c = GetParam();
    startWith(4, [](camsim::FleetSpec& f) {
        for (camsim::CameraSpec& camera : f.cameras)
            camera.allNetSupported = true;
        f.cameras[1].faults.keepAddress = true;
        f.cameras[3].allNetEnabled = true; // already on: neither switched nor read back
    });
    core->access().setReadBack(c.readBack);
    const QString alreadyOnStatus = cell(Serial(4), 3);
    runToEnd([&] { assignment().SetAllNetwork(true); });

    for (int n : {1, 3}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(camera(n).allNetEnabled);
        EXPECT_EQ(cell(Serial(n), 3), Text(ids::ChangeSucceeded));
        EXPECT_EQ(cell(Serial(n), 2), Text(ids::AllNetworkEnabled));
        EXPECT_TRUE(outcomeOf(n).succeeded());
        EXPECT_EQ(outcomeOf(n).verification, c.othersVerification);
    }
    EXPECT_FALSE(camera(2).allNetEnabled);
    const CommandOutcome kept = outcomeOf(2);
    EXPECT_EQ(kept.result, c.keptResult);
    EXPECT_EQ(kept.verification, c.keptVerification);
    if (c.keptRowFails) {
        EXPECT_EQ(kept.step, steps::VerifyAddress);
        EXPECT_EQ(kept.differing, "AllNetConnectEnable");
        EXPECT_EQ(cell(Serial(2), 3), vx::access::ReadBackFailureText("AllNetConnectEnable"));
        EXPECT_EQ(cell(Serial(2), 2), Text(ids::AllNetworkDisabled));
        EXPECT_EQ(device(Serial(2))->allNetEnabled, 0); // the record says what the camera has
    } else {
        EXPECT_EQ(cell(Serial(2), 3), Text(ids::ChangeSucceeded));
    }
    EXPECT_TRUE(camera(4).allNetEnabled);
    EXPECT_EQ(addressChanges(4), 0);
    EXPECT_EQ(cell(Serial(4), 3), alreadyOnStatus);
    EXPECT_EQ(outcomeOf(4).reason, vx::access::OutcomeReason::Already);
    EXPECT_EQ(outcomeOf(4).verification, Verification::NotRead);
    EXPECT_TRUE(messages().empty());
    // Every read back camera's verification step started and ended once.
    for (int n : {1, 2, 3, 4}) {
        const auto verifySteps = [&](vx::access::StepState wanted) {
            return std::count_if(port->steps.begin(), port->steps.end(), [&](const auto& seen) {
                return seen.device == device(Serial(n)) && seen.step == steps::VerifyAddress && seen.state == wanted;
            });
        };
        const long expected = c.readBack && n != 4 ? 1 : 0;
        EXPECT_EQ(verifySteps(vx::access::StepState::Started), expected) << n;
        EXPECT_EQ(verifySteps(vx::access::StepState::Done), expected) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ReadBack, AllNetworkReadBackLabTest,
    ::testing::Values(AllNetworkReadBackCase{"On", true, OutcomeResult::Failed, Verification::Differs, true,
                                             Verification::Verified},
                      AllNetworkReadBackCase{"Off", false, OutcomeResult::Succeeded, Verification::NotRead, false,
                                             Verification::NotRead}),
    [](const ::testing::TestParamInfo<AllNetworkReadBackCase>& p) { return std::string(p.param.name); });

// A switched camera that is not on the network when the settle time ends is looked for once
// more; never found, its read-back went unanswered.
TEST_F(AddressAssignmentLabTest, AllNetworkCameraGoneAfterItsSwitchIsUnanswered)
{
    startWith(2, [](camsim::FleetSpec& f) {
        for (camsim::CameraSpec& camera : f.cameras)
            camera.allNetSupported = true;
    });
    const OfflineAtNextSearch leaves(*sim, static_cast<size_t>(sim->findCamera(Serial(2))));
    runToEnd([&] { assignment().SetAllNetwork(true); });
    expectVerified(1);
    expectDiffers(2, "");
    EXPECT_EQ(cell(Serial(2), 3), vx::access::ReadBackFailureText(""));
    EXPECT_TRUE(camera(2).allNetEnabled); // it took the switch before it left
}

TEST_F(AddressAssignmentLabTest, UpgradeReaddressingAndRestoreRoundTrip)
{
    startWith(3);
    setAssign(0, "10.0.0.50");
    int upgradesStarted = 0;
    // The cameras are on eth0's subnet; the upgrade runs on eth1 (10.0.0.3).
    assignment().ReaddressForUpgrade("10.0.0.3", [&] { ++upgradesStarted; });
    ASSERT_TRUE(RunUntil([&] { return upgradesStarted > 0; }, 60000));
    EXPECT_EQ(upgradesStarted, 1);
    EXPECT_EQ(assignment().phase(), AddressAssignment::Phase::BeforeUpgrade);
    EXPECT_EQ(assignment().savedCount(), 3u);
    const char* temporary[] = {"10.0.0.50", "10.0.0.51", "10.0.0.52"};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(camera(n).ip, temporary[n - 1]);
        EXPECT_EQ(camera(n).mask, "255.255.255.0");
        EXPECT_EQ(camera(n).gateway, "10.0.0.1");
        expectRow(n, temporary[n - 1], ids::AddressChangeSucceeded);
    }
    EXPECT_EQ(assign().mode, 1);

    // The restore reloads the settings from the file: an unsaved edit is gone afterwards.
    assign().mode = 2;
    const int finished = port->commandsFinished;
    assignment().RestoreAddressesAfterUpgrade({{device(Serial(1)), 1, false},
                                               {device(Serial(2)), 0, false},
                                               {device(Serial(3)), 1, false}});
    ASSERT_TRUE(RunUntil([&] { return !assignment().active() && port->commandsFinished > finished; }, 60000));
    EXPECT_EQ(camera(1).ip, "192.168.1.11");
    EXPECT_EQ(camera(1).gateway, "192.168.1.254");
    EXPECT_EQ(camera(2).ip, "10.0.0.51"); // its upgrade failed: it keeps the temporary address
    EXPECT_EQ(camera(3).ip, "192.168.1.13");
    expectRow(1, "192.168.1.11", ids::AddressChangeSucceeded);
    expectRow(3, "192.168.1.13", ids::AddressChangeSucceeded);
    EXPECT_EQ(assignment().phase(), AddressAssignment::Phase::None);
    EXPECT_EQ(assignment().savedCount(), 0u);
    EXPECT_EQ(assign().mode, 1);
    EXPECT_TRUE(messages().empty());
}

struct UpgradeTakenCase {
    const char* name;
    const char* startAddress;
    const char* temporary[2]; // the two cameras' addresses on eth1
};

class UpgradeReaddressingLabTest : public AddressAssignmentLabTest,
                                   public ::testing::WithParamInterface<UpgradeTakenCase> {};

// The re-addressing before an upgrade hands out the adapter's prefix with the host number found:
// that address must be free, whatever subnet the start address names. A recorder at 10.0.0.50 and
// a decoder at 10.0.0.123 on eth1 keep theirs.
TEST_P(UpgradeReaddressingLabTest, SkipsTheAddressesInUseOnTheUpgradesAdapter)
{
    const UpgradeTakenCase& c = GetParam();
    startWith(2, [](camsim::FleetSpec& f) {
        addDevice(f, "NVR0001", "NVR", "10.0.0.50", "eth1");
        addDevice(f, "DEC0001", "DEC", "10.0.0.123", "eth1");
    });
    setAssign(1, c.startAddress);
    int upgradesStarted = 0;
    assignment().ReaddressForUpgrade("10.0.0.3", [&] { ++upgradesStarted; });
    ASSERT_TRUE(RunUntil([&] { return upgradesStarted > 0; }, 60000));
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(camera(n).ip, c.temporary[n - 1]);
        expectRow(n, c.temporary[n - 1], ids::AddressChangeSucceeded);
    }
    expectNoSharedAddress();
    runToEnd([&] { assignment().RestoreAddressesAfterUpgrade({{device(Serial(1)), 1, false}, {device(Serial(2)), 1, false}}); });
    EXPECT_EQ(camera(1).ip, "192.168.1.11");
    EXPECT_EQ(camera(2).ip, "192.168.1.12");
}

INSTANTIATE_TEST_SUITE_P(
    Starts, UpgradeReaddressingLabTest,
    ::testing::Values(UpgradeTakenCase{"OnTheAdapter", "10.0.0.50", {"10.0.0.51", "10.0.0.52"}},
                      UpgradeTakenCase{"OtherSubnet", "172.16.0.50", {"10.0.0.51", "10.0.0.52"}},
                      UpgradeTakenCase{"NoStartAddress", "", {"10.0.0.124", "10.0.0.125"}}),
    [](const ::testing::TestParamInfo<UpgradeTakenCase>& p) { return std::string(p.param.name); });

TEST_F(AddressAssignmentLabTest, UpgradeOnTheCamerasSubnetChangesNothing)
{
    startWith(2);
    int upgradesStarted = 0;
    assignment().ReaddressForUpgrade("192.168.1.3", [&] { ++upgradesStarted; });
    ASSERT_TRUE(RunUntil([&] { return upgradesStarted > 0; }, 60000));
    EXPECT_EQ(assignment().savedCount(), 0u);
    EXPECT_EQ(assignment().phase(), AddressAssignment::Phase::None);
    EXPECT_EQ(addressChanges(1) + addressChanges(2), 0);
    runToEnd([&] { assignment().RestoreAddressesAfterUpgrade({{device(Serial(1)), 1, false}}); });
    EXPECT_EQ(addressChanges(1), 0);
}

TEST_F(AddressAssignmentLabTest, DirectoryUpgradeKeepsTheTemporaryAddresses)
{
    startWith(1);
    setAssign(1, "10.0.0.70");
    int upgradesStarted = 0;
    assignment().ReaddressForUpgrade("10.0.0.3", [&] { ++upgradesStarted; });
    ASSERT_TRUE(RunUntil([&] { return upgradesStarted > 0; }, 60000));
    ASSERT_EQ(camera(1).ip, "10.0.0.70");
    runToEnd([&] { assignment().RestoreAddressesAfterUpgrade({{device(Serial(1)), 1, true}}); });
    EXPECT_EQ(camera(1).ip, "10.0.0.70");
    EXPECT_EQ(assignment().savedCount(), 0u);
}

// The window's thread neither calls the SDK nor waits while the ticked cameras are re-addressed,
// one of them off the network (its change waits for an answer that never comes): the changes
// run on the address thread.
TEST_F(AddressAssignmentLabTest, ReaddressingASilentCameraNeverMakesTheWindowWait)
{
    startWith(2);
    setAssign(0, "");
    takeOffline(2, 600000);
    port->recordedPrompts.answerYes = false;
    const int finished = port->commandsFinished;
    {
        vx::test::CallRecorder recorder;
        assignment().ChangeAddresses();
        ASSERT_TRUE(RunUntil([&] { return cell(Serial(2), 3) == Text(ids::AddressChangeFailed); }, 60000));
        recorder.pause();
        EXPECT_TRUE(recorder.onWatchedThread().empty()) << vx::test::Describe(recorder.onWatchedThread());
        EXPECT_EQ(recorder.elsewhere("IP_NET_DVR_ModifyIPCEx"), 2u);
    }
    EXPECT_EQ(camera(1).ip, "192.168.1.4");
    ASSERT_TRUE(RunUntil([&] { return !assignment().active() && port->commandsFinished > finished; }, 60000));
}

TEST_F(AddressAssignmentLabTest, StopMidChainCancelsTheRemainingDevices)
{
    startWith(3);
    setAssign(0, "");
    assignment().ChangeAddresses();
    // The first device is changed at once, the next only after the pause.
    ASSERT_TRUE(assignment().active());
    assignment().stop();
    RunUntil([] { return false; }, 300);
    EXPECT_EQ(addressChanges(1), 1);
    EXPECT_EQ(addressChanges(2) + addressChanges(3), 0);
    EXPECT_FALSE(assignment().active());
}

} // namespace
} // namespace vx::batch
