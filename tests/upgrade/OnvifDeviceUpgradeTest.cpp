// One ONVIF device's upgrade (OnvifDeviceUpgrade) against the in-process simulator's ONVIF
// cameras: what the row shows on the way (the upload's progress among it), the steps in order,
// and the verdict for each way a camera can answer, checked against the camera's state.

#include "camsim/Simulator.h"
#include "firmware/upgrade/OnvifDeviceUpgrade.h"
#include "firmware/upgrade/UpgradeRows.h"
#include "firmware/upgrade/UpgradeSteps.h"
#include "platform/NetGuard.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "tests/camsim/OnvifWire.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vx::upgrade {
namespace {

using vx::access::StepState;
using vx::res::LoadText;

// One ONVIF camera per case, each restarting in 200 nominal ms.
std::string Fleet(int cameras)
{
    // Builds the simulator's fleet text: a local host with one adapter, then one camera block per
    // case. Camera i gets serial OV<i>, which the case loop rebuilds from the case index to reach
    // the same camera. The MAC's last octet is "0" followed by i, so it stays two hex digits only
    // while i is below ten.
    std::string text = "localhost = 192.168.7.2\n[adapter eth0]\naddress = 192.168.7.2 255.255.255.0\n";
    for (int i = 0; i < cameras; ++i)
        text += "[camera]\nserial = OV" + std::to_string(i) + "\nmac = 02:00:00:00:07:0" + std::to_string(i) +
                "\nip = 192.168.7." + std::to_string(10 + i) + "\nprotocols = onvif\nfirmware = V1.0.0\nreboot-ms = 200\n";
    return text;
}

// Records what the progress callbacks report during one upgrade. The lock guards steps and texts,
// which the step and text callbacks append to.
struct Seen {
    std::mutex lock;
    std::vector<std::string> steps; // "name started|done"
    std::vector<QString> texts;
    std::string before, after;
};

// The callbacks capture `seen` by reference, so `seen` must outlive the upgrade call. Each step is
// stored as "name done" when the state is Done, and as "name started" for any other state.
OnvifUpgradeProgress Recorder(Seen& seen)
{
    OnvifUpgradeProgress progress;
    progress.step = [&seen](std::string_view name, StepState state) {
        std::lock_guard guard(seen.lock);
        seen.steps.push_back(std::string(name) + (state == StepState::Done ? " done" : " started"));
    };
    progress.text = [&seen](const QString& text) {
        std::lock_guard guard(seen.lock);
        seen.texts.push_back(text);
    };
    // These two callbacks overwrite rather than append, so only the last version reported before
    // and after is kept.
    progress.versionBefore = [&seen](const std::string& version) { seen.before = version; };
    progress.versionAfter = [&seen](const std::string& version) { seen.after = version; };
    return progress;
}

// Every case runs against its own camera, so one case's faults and firmware never carry into the
// next.
TEST(OnvifDeviceUpgrade, EachAnswerOfTheCameraGivesItsVerdict)
{
    vx::platform::SetNetGuardLoopbackOnly(true);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string image = dir.path().toStdString() + "/image.bin";
    {
        // The first line names V9.8.7, the version the cases pass as `named`. Each loop pass adds
        // one byte and the loop stops once the size reaches 2 * 1024 * 1024, so the file is
        // exactly 2,097,152 bytes.
        std::string bytes = "ONVIF-TEST-FIRMWARE V9.8.7\n";
        for (int i = 0; bytes.size() < 2 * 1024 * 1024; ++i)
            bytes += static_cast<char>(i * 7919 % 251);
        // The temporary stream is flushed and closed at the end of this statement, before any case
        // reads the file.
        std::ofstream(image, std::ios::binary) << bytes;
    }
    const std::string foreign = dir.path().toStdString() + "/maker.bin";
    // The file is 16 + 10000 = 10,016 bytes, and its first line is not the image's header line.
    // Paired with an empty `named`, it ends the "a foreign image" case at the Verify step.
    std::ofstream(foreign, std::ios::binary) << "MAKER-IMAGE 2.0\n" << std::string(10000, 'x');

    // Empty step, attribute and text mean nothing is expected there. `text` is compared only as a
    // prefix, and only for Failed and NotSupported. With no named version, the fault's change to
    // V2.0.0 alone makes the upgrade count as Upgraded.
    const struct {
        const char* name;
        const char* faults;
        std::string file;
        std::string named;          // the version the file names
        OnvifUpgradeEnd end;
        std::string_view step;      // Failed / Differs
        std::string_view attribute; // Differs
        QString text;               // Failed: the row's last text, its start
        const char* firmwareAfter;  // the camera's state afterwards
    } cases[] = {
        {"upgraded", "none", image, "V9.8.7", OnvifUpgradeEnd::Upgraded, {}, {}, {}, "V9.8.7"},
        {"no HTTP upgrade", "onvif-no-upgrade", image, "V9.8.7", OnvifUpgradeEnd::NotSupported, {}, {},
         LoadText(ids::AllNetworkUnsupported), "V1.0.0"},
        {"a foreign image", "none", foreign, "", OnvifUpgradeEnd::Failed, steps::Verify, {},
         LoadText(ids::FileRefused) + ": not an image for this camera", "V1.0.0"},
        {"upload outside loopback", "onvif-foreign-upload", image, "V9.8.7", OnvifUpgradeEnd::Failed, steps::Submit, {},
         LoadText(ids::OnvifUploadOutsideLoopback), "V1.0.0"},
        {"back with the old version", "old-version", image, "V9.8.7", OnvifUpgradeEnd::Differs, steps::VersionCompare,
         "FirmwareVersion", {}, "V1.0.0"},
        {"back with another version", "wrong-version:V2.0.0", image, "V9.8.7", OnvifUpgradeEnd::Differs,
         steps::VersionCompare, "FirmwareVersion", {}, "V2.0.0"},
        {"a foreign file accepted, the version changed", "wrong-version:V2.0.0", image, "", OnvifUpgradeEnd::Upgraded,
         {}, {}, {}, "V2.0.0"},
        {"credentials refused", "onvif-unauthorized", image, "V9.8.7", OnvifUpgradeEnd::Failed, steps::Login, {},
         LoadText(ids::LoginFailed), "V1.0.0"},
    };
    camsim::FleetSpec fleet;
    std::string error;
    // The fleet gets one camera per case, so adding a row to `cases` also adds its camera.
    ASSERT_TRUE(camsim::ParseFleet(Fleet(static_cast<int>(std::size(cases))), fleet, error)) << error;
    camsim::Simulator simulator(std::move(fleet));
    ASSERT_TRUE(simulator.start(error)) << error;

    OnvifUpgradeLimits limits;
    limits.pollMs = 50;
    limits.returnMargin = std::chrono::seconds(5);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& item = cases[i];
        SCOPED_TRACE(item.name);
        const std::string camera = "OV" + std::to_string(i);
        // Faults are set through the control channel before the upgrade starts. Any reply other
        // than "ok" stops the case.
        ASSERT_EQ(simulator.control("faults " + camera + " " + item.faults), "ok");
        // The upgrade talks to the ONVIF address from the camera's own reported state, not to one
        // built from the fleet text.
        const std::string url = camsim::test::StateValue(simulator.control("state " + camera), "onvif-address");
        Seen seen;
        const OnvifUpgradeResult result =
            UpgradeOnvifDevice({url, {"admin", "739105"}}, {item.file, item.named}, limits, Recorder(seen), {});
        // The state is read after the upgrade returns. That is how a Differs case still shows the
        // firmware the camera actually ended with.
        const std::string state = simulator.control("state " + camera);
        EXPECT_EQ(camsim::test::StateValue(state, "firmware"), item.firmwareAfter);
        // This is an ASSERT so the step and attribute checks never run against an unexpected
        // verdict. The message shows the result's text.
        ASSERT_EQ(result.end, item.end) << result.text.toStdString();
        EXPECT_EQ(result.step, item.step);
        EXPECT_EQ(result.attribute, item.attribute);
        // Only a prefix is compared, because a failure text may carry detail after its string, as
        // in FileRefused followed by ": not an image for this camera".
        if (item.end == OnvifUpgradeEnd::Failed || item.end == OnvifUpgradeEnd::NotSupported) {
            EXPECT_TRUE(result.text.startsWith(item.text)) << result.text.toStdString();
        }
        // A refused login ends before any version is read, so neither the version before nor the
        // steps are checked.
        if (item.end == OnvifUpgradeEnd::Failed && item.step == steps::Login)
            continue;
        // Every other case, including NotSupported and the Verify and Submit failures, must first
        // have read the camera's starting version.
        EXPECT_EQ(seen.before, "V1.0.0");
        if (item.end == OnvifUpgradeEnd::Upgraded || item.end == OnvifUpgradeEnd::Differs) {
            EXPECT_EQ(seen.after, item.firmwareAfter);
            // Both Upgraded and Differs require exactly one restart of the camera.
            EXPECT_EQ(camsim::test::StateValue(state, "reboots"), "1");
            // The steps in their order, each done before the next starts.
            const std::vector<std::string> expected = {"login started", "login done", "submit started",
                                                       "submit done", "upload started", "upload done",
                                                       "verify done", "restart-login started",
                                                       "restart-login done", "identity done"};
            // Exact equality also proves that no step repeats, and that verify and identity report
            // only their done state.
            EXPECT_EQ(seen.steps, expected);
            // The upload's progress: whole percents, rising, up to 100 (the SDK's form of it).
            std::vector<QString> progress;
            for (const QString& text : seen.texts)
                if (text.startsWith(LoadText(ids::UploadingFile)))
                    progress.push_back(text);
            ASSERT_GE(progress.size(), 2u);
            EXPECT_EQ(progress.front(), UploadProgressText(0));
            EXPECT_EQ(progress.back(), UploadProgressText(100));
            // adjacent_find compares only neighbours, so it rejects a percent shown twice in a
            // row, such as 40% then 40%. It does not check that the percents rise.
            EXPECT_EQ(std::adjacent_find(progress.begin(), progress.end()), progress.end()) << "a percent shown twice";
        }
    }
}

} // namespace
} // namespace vx::upgrade
