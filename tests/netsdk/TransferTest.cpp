// File uploads and firmware upgrades against the in-process simulator: completion and failure
// events, what the camera stored, upgrade progress and state, the camera's verdict (reply
// 1009), its restart into the new firmware, and the camera's upload faults.

#include "firmware/FmwLegacyPackageWriter.h"
#include "firmware/FmwPackageWriter.h"
#include "tests/netsdk/LabFixture.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace vx::netsdk::test {
namespace {

using SendFile = int (*)(int, const char*);

// Deterministic test bytes: each is the low 8 bits of (i * 131 + seed) XOR (i >> 9). With seed 7,
// bytes 0, 1 and 2 are 7, 138 and 13. Byte 512 is 67079 XOR 1 = 67078, whose low byte is 6. The i
// >> 9 term changes the pattern every 512 bytes, so the bytes do not repeat every 256.
std::vector<uint8_t> pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 131 + seed) ^ (i >> 9));
    return bytes;
}

// A package for the platform named in `platformText` (tag 4), with one image of `imageBytes`.
std::vector<uint8_t> package(const std::string& platformText, size_t imageBytes)
{
    // The package carries text tags 1, 4 and 16 and one image under tag 0x10, filled by pattern
    // with seed 7.
    vx::firmware::FmwPackageWriter writer;
    writer.addText(1, "vexmund");
    writer.addText(4, platformText);
    writer.addText(16, "rootfs");
    writer.addImage(0x10, pattern(imageBytes, 7));
    return *writer.build();
}

// NewVersion is the part of this platform text between the platform name and the trailing _X; the
// upgrade test expects the restarted camera to report it.
constexpr const char* NewPlatformText = "IPC_HI3516EV300_V5.6.3.20240301_X";
constexpr const char* NewVersion = "V5.6.3.20240301";

// Fixture for transfers to camera 0 of a one-camera fleet on the default time scale. handle is the
// session that every test uses.
class TransferTest : public LabTest {
protected:
    // Camera 0 has the platform HI3516EV300 (the default of the test fleet).
    void startWith(const std::string& faults = "none")
    {
        camsim::FleetSpec fleet = NumberedLabFleet(1);
        // ParseFaults turns names such as "stall-upload" or "refuse-code:1009" into the camera's
        // faults, and setup stops if it returns false.
        ASSERT_TRUE(camsim::ParseFaults(faults, fleet.cameras[0].faults));
        startLab(fleet);
        handle = loginTo(0);
    }

    // Replies of the upgrade-verdict command on this session in arrival order; front() is the
    // first verdict.
    std::vector<ReplyRecord> verdicts() const { return events.repliesFor(handle, IP_NET_DVR_UPGRADE_REPLY); }

    int handle = 0;
};

TEST_F(TransferTest, UploadedFilesAreConfirmedAndStoredByTheCamera)
{
    startWith();
    struct Case {
        const char* what;
        SendFile call;
        bool audio;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"configuration file", IP_NET_DVR_SetConfigFile, false,
         {'<', 'C', 'o', 'n', 'f', 'i', 'g', ' ', '/', '>'}},
        {"audio file of several chunks", IP_NET_DVR_SetAudioFile, true, pattern(3 * 256 * 1024 + 5, 3)},
        {"one-byte audio file", IP_NET_DVR_SetAudioFile, true, {0x42}},
    };
    // Uploads started so far. The wait below counts the ending events 14 and 15 over all statuses
    // of the session, so each case needs one more than the last.
    size_t done = 0;
    for (const Case& c : cases) {
        const std::string path = scratchFile(std::string(c.what) + ".bin", c.bytes);
        ASSERT_EQ(c.call(handle, path.c_str()), 0) << c.what;
        ++done;
        ASSERT_TRUE(events.waitFor([&] {
            size_t finished = 0;
            for (const auto& s : events.statuses())
                finished += s.handle == handle && (s.event == 14 || s.event == 15);
            return finished >= done;
        })) << c.what;
        // The last status recorded must be completion, not failure.
        EXPECT_EQ(events.statuses().back().event, IP_NET_DVR_EVENT_FILE_DONE) << c.what;
        const camsim::CameraSnapshot s = camera(0);
        // The snapshot's stored config or audio file, with the bytes and the file name as they
        // were uploaded.
        const auto& stored = c.audio ? s.audioFile : s.configFile;
        ASSERT_TRUE(stored.has_value()) << c.what;
        EXPECT_EQ(stored->bytes, c.bytes) << c.what;
        EXPECT_EQ(stored->name, std::string(c.what) + ".bin") << c.what;
    }
    // The control channel reads the stored files.
    const std::string files = sim->control("files #0");
    EXPECT_NE(files.find("config 10 "), std::string::npos) << files;
    EXPECT_NE(files.find("audio 1 "), std::string::npos) << files;
    EXPECT_EQ(sim->control("file #0 config"), "ok\n3c436f6e666967202f3e\n");
    EXPECT_EQ(sim->control("file #0 audio"), "ok\n42\n");
}

TEST_F(TransferTest, UploadCallsRefuseWhatCannotBeSent)
{
    // Camera 0 stalls every upload, so the audio upload started below stays in progress until it
    // fails.
    startWith("stall-upload");
    const std::string empty = scratchFile("empty.xml", {});
    // One byte over 1 MiB, and the test expects the call to refuse it.
    const std::string tooLarge = scratchFile("large.xml", pattern((1u << 20) + 1, 1));
    const std::string good = scratchFile("good.pcm", pattern(100000, 2));
    EXPECT_EQ(IP_NET_DVR_SetConfigFile(handle, "/nonexistent/vexmund.xml"), IP_NET_DVR_ERR_FILE);
    EXPECT_EQ(IP_NET_DVR_SetConfigFile(handle, empty.c_str()), IP_NET_DVR_ERR_FILE);
    EXPECT_EQ(IP_NET_DVR_SetConfigFile(handle, tooLarge.c_str()), IP_NET_DVR_ERR_FILE);
    // A directory, not a file.
    EXPECT_EQ(IP_NET_DVR_SetConfigFile(handle, "/tmp"), IP_NET_DVR_ERR_FILE);
    EXPECT_EQ(IP_NET_DVR_SetAudioFile(handle, nullptr), IP_NET_DVR_ERR_FILE);
    // An unknown handle is reported as such even though the file itself is valid.
    EXPECT_EQ(IP_NET_DVR_SetAudioFile(handle + 100, good.c_str()), IP_NET_DVR_ERR_BAD_HANDLE);
    EXPECT_EQ(IP_NET_DVR_GetUpgradeState(handle + 100), IP_NET_DVR_ERR_BAD_HANDLE);
    // One transfer per session: a second one waits for the first (stalled) to end.
    ASSERT_EQ(IP_NET_DVR_SetAudioFile(handle, good.c_str()), 0);
    // The call returns busy at once while the stalled upload runs.
    EXPECT_EQ(IP_NET_DVR_SetConfigFile(handle, good.c_str()), IP_NET_DVR_ERR_BUSY);
    EXPECT_EQ(events.waitStatus(handle, {14, 15}), IP_NET_DVR_EVENT_FILE_FAILED);
    // Once the stalled upload has failed, the session takes a new upload; waitFor retries the call
    // until it returns 0.
    EXPECT_TRUE(events.waitFor([&] { return IP_NET_DVR_SetConfigFile(handle, good.c_str()) == 0; }));
    IP_NET_DVR_Logout(handle);
    // After logout the handle is unknown to uploads too.
    EXPECT_EQ(IP_NET_DVR_SetConfigFile(handle, good.c_str()), IP_NET_DVR_ERR_BAD_HANDLE);
}

// The transfer fixture run once for each camera fault named by the parameter.
class UploadFaultTest : public TransferTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(UploadFaultTest, AFailedUploadEndsWithEvent15AndNoStoredFile)
{
    startWith(GetParam());
    const std::string path = scratchFile("prompt.pcm", pattern(1u << 20, 9));
    ASSERT_EQ(IP_NET_DVR_SetAudioFile(handle, path.c_str()), 0);
    EXPECT_EQ(events.waitStatus(handle, {14, 15}), IP_NET_DVR_EVENT_FILE_FAILED);
    EXPECT_FALSE(camera(0).audioFile.has_value());
    // The session stays usable.
    ASSERT_EQ(IP_NET_DVR_SystemControl(handle, 1012, 0, "RESPONSE_PARAM"), 0);
    EXPECT_TRUE(events.waitReplies(handle, 1012));
}

INSTANTIATE_TEST_SUITE_P(Faults, UploadFaultTest,
                         ::testing::Values("refuse-upload", "fail-upload", "stall-upload", "no-progress"),
                         [](const auto& param) {
                             std::string name = param.param;
                             // Test names may contain only letters, digits and underscores, so the
                             // dashes in the fault names become underscores.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_F(TransferTest, UploadBrokenByTheCameraRestartingFails)
{
    startWith("stall-upload");
    const std::string path = scratchFile("prompt.pcm", pattern(1u << 20, 9));
    ASSERT_EQ(IP_NET_DVR_SetAudioFile(handle, path.c_str()), 0);
    // The reboot comes while the upload stalls. The upload is reported failed first, and then the
    // session is reported lost.
    ASSERT_TRUE(sim->reboot(0));
    EXPECT_EQ(events.waitStatus(handle, {14, 15}), IP_NET_DVR_EVENT_FILE_FAILED);
    EXPECT_EQ(events.waitStatus(handle, {6}), IP_NET_DVR_EVENT_SESSION_LOST);
}

TEST_F(TransferTest, UpgradeRunsFromUploadThroughVerdictToTheNewVersion)
{
    startWith();
    const std::vector<uint8_t> bytes = package(NewPlatformText, 3u << 20);
    const std::string path = scratchFile("new.bin", bytes);
    // Set by the reply callback. It is true only if event 14 had already been recorded when the
    // verdict arrived, which is checked with a wait of 0.
    std::atomic<bool> verdictAfterEvent{false};
    events.onReply = [&](const ReplyRecord& r) {
        if (r.command() == IP_NET_DVR_UPGRADE_REPLY)
            verdictAfterEvent = events.waitStatus(handle, {14}, 0) == 14;
    };
    // Before any upgrade the progress is 0.
    EXPECT_EQ(IP_NET_DVR_GetUpgradeProgress(handle), 0);
    std::vector<int> progress;
    ASSERT_EQ(IP_NET_DVR_Upgrade(handle, path.c_str()), 0);
    // Samples the progress while neither ending event has come, waiting 1 each time. The cap of
    // 100000 samples bounds the loop if no event ever comes.
    while (events.waitStatus(handle, {14, 15}, 1) == 0 && progress.size() < 100000)
        progress.push_back(IP_NET_DVR_GetUpgradeProgress(handle));
    EXPECT_EQ(events.waitStatus(handle, {14, 15}), IP_NET_DVR_EVENT_FILE_DONE);
    progress.push_back(IP_NET_DVR_GetUpgradeProgress(handle));
    // Samples may repeat but must never fall, and the last one, taken after completion, must be
    // 100.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << "progress never goes back";
    EXPECT_EQ(progress.back(), 100);
    EXPECT_EQ(IP_NET_DVR_GetUpgradeState(handle), IP_NET_DVR_UPGRADE_OK);

    ASSERT_TRUE(events.waitReplies(handle, IP_NET_DVR_UPGRADE_REPLY));
    const ReplyRecord verdict = verdicts().front();
    EXPECT_FALSE(verdict.refused());
    EXPECT_EQ(IP_NET_DVR_GetUpgradeState(handle), IP_NET_DVR_UPGRADE_OK);
    EXPECT_TRUE(verdictAfterEvent) << "event 14 comes before the verdict";

    // The camera restarts into the new firmware.
    EXPECT_EQ(events.waitStatus(handle, {6}), IP_NET_DVR_EVENT_SESSION_LOST);
    // A reboot count of 1 shows that the camera restarted once, for the upgrade.
    ASSERT_TRUE(Eventually([&] { return camera(0).online && camera(0).reboots == 1; }));
    // The old handle is logged out and a new session is opened to the restarted camera.
    IP_NET_DVR_Logout(handle);
    const int again = loginTo(0);
    ASSERT_EQ(IP_NET_DVR_SystemControl(again, 1012, 0, "RESPONSE_PARAM"), 0);
    ASSERT_TRUE(events.waitReplies(again, 1012));
    // The 1012 reply of the new session must name the new version as FileSystemVersion.
    EXPECT_NE(events.repliesFor(again, 1012).front().text.find(std::string("FileSystemVersion=\"") + NewVersion + "\""),
              std::string::npos);
    const camsim::CameraSnapshot s = camera(0);
    ASSERT_EQ(s.upgrades.size(), 1u);
    EXPECT_TRUE(s.upgrades[0].accepted);
    EXPECT_EQ(s.upgrades[0].size, bytes.size());
    EXPECT_EQ(s.upgrades[0].version, NewVersion);
    // The control channel lists each upgrade with its verdict, size, version and file name.
    EXPECT_EQ(sim->control("upgrades #0"),
              "ok\naccepted " + std::to_string(bytes.size()) + " " + NewVersion + " new.bin\n");
}

TEST_F(TransferTest, AnOlderFormatPackageForThisPlatformIsAccepted)
{
    startWith();
    vx::firmware::FmwLegacyPackageWriter writer;
    writer.setPlatform("IPC_HI3516EV300_V5.7.0.1_X");
    writer.setPart(1, pattern(70000, 4));
    const std::string path = scratchFile("legacy.bin", *writer.build());
    ASSERT_EQ(IP_NET_DVR_Upgrade(handle, path.c_str()), 0);
    EXPECT_EQ(events.waitStatus(handle, {14, 15}), IP_NET_DVR_EVENT_FILE_DONE);
    ASSERT_TRUE(events.waitReplies(handle, IP_NET_DVR_UPGRADE_REPLY));
    EXPECT_FALSE(verdicts().front().refused());
    ASSERT_TRUE(Eventually([&] { return camera(0).reboots == 1 && camera(0).online; }));
    EXPECT_EQ(camera(0).state.firmwareVersion, "V5.7.0.1");
}

struct RefusedCase {
    const char* what;
    const char* faults;
    std::vector<uint8_t> bytes;
};

TEST_F(TransferTest, ARefusedPackageGetsANegativeVerdictAndTheCameraKeepsItsFirmware)
{
    std::vector<uint8_t> damaged = package(NewPlatformText, 100000);
    // XOR with a nonzero value always changes the byte, here the tenth from the end.
    damaged[damaged.size() - 10] ^= 0x5A;
    const RefusedCase cases[] = {
        {"package for another platform", "none", package("IPC_SSC335_V3.2.0.1_X", 100000)},
        {"damaged package", "none", damaged},
        {"not a package", "none", pattern(50000, 1)},
        {"package without a version", "none", package("IPC_HI3516EV300_X", 1000)},
        {"camera refuses every package", "refuse-code:1009", package(NewPlatformText, 1000)},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts a fresh lab with its own faults, and the TearDown and events.clear at
        // the end of the loop leave nothing behind for the next case.
        startWith(c.faults);
        const std::string path = scratchFile("refused.bin", c.bytes);
        ASSERT_EQ(IP_NET_DVR_Upgrade(handle, path.c_str()), 0);
        // The transfer itself still completes with event 14; the refusal comes only in the
        // verdict.
        EXPECT_EQ(events.waitStatus(handle, {14, 15}), IP_NET_DVR_EVENT_FILE_DONE);
        ASSERT_TRUE(events.waitReplies(handle, IP_NET_DVR_UPGRADE_REPLY));
        const ReplyRecord verdict = verdicts().front();
        EXPECT_TRUE(verdict.refused());
        EXPECT_NE(verdict.text.find("Result=\"-1\""), std::string::npos);
        // After a refused verdict the upgrade state is REFUSED, and one upgrade is recorded as not
        // accepted. The camera stays on its old firmware with no restart.
        EXPECT_EQ(IP_NET_DVR_GetUpgradeState(handle), IP_NET_DVR_UPGRADE_REFUSED);
        const camsim::CameraSnapshot s = camera(0);
        ASSERT_EQ(s.upgrades.size(), 1u);
        EXPECT_FALSE(s.upgrades[0].accepted);
        EXPECT_EQ(s.reboots, 0);
        EXPECT_EQ(s.state.firmwareVersion, NumberedLabCamera(1).firmwareVersion);
        TearDown();
        events.clear();
    }
}

TEST_F(TransferTest, UpgradeFaultsOfTheCamera)
{
    // The camera keeps quiet about the package: event 14, never a verdict.
    startWith("silent-code:1009");
    const std::string path = scratchFile("new.bin", package(NewPlatformText, 200000));
    ASSERT_EQ(IP_NET_DVR_Upgrade(handle, path.c_str()), 0);
    EXPECT_EQ(events.waitStatus(handle, {14, 15}), IP_NET_DVR_EVENT_FILE_DONE);
    ASSERT_TRUE(Eventually([&] { return camera(0).upgrades.size() == 1; }));
    EXPECT_FALSE(camera(0).upgrades[0].answered);
    // The upload completed, but no verdict came, so waitReplies with a wait of 300 must return
    // false.
    EXPECT_FALSE(events.waitReplies(handle, IP_NET_DVR_UPGRADE_REPLY, 1, 300));
    TearDown();
    events.clear();

    // It accepts the package and restarts, but comes back with its old firmware.
    startWith("old-version");
    ASSERT_EQ(IP_NET_DVR_Upgrade(handle, scratchFile("new.bin", package(NewPlatformText, 200000)).c_str()), 0);
    ASSERT_TRUE(events.waitReplies(handle, IP_NET_DVR_UPGRADE_REPLY));
    EXPECT_FALSE(verdicts().front().refused());
    ASSERT_TRUE(Eventually([&] { return camera(0).reboots == 1 && camera(0).online; }));
    // The camera restarted once, yet it still reports the firmware it started with.
    EXPECT_EQ(camera(0).state.firmwareVersion, NumberedLabCamera(1).firmwareVersion);
    TearDown();
    events.clear();

    // Progress never rises: the upload fails for silence, the state says so.
    startWith("no-progress");
    ASSERT_EQ(IP_NET_DVR_Upgrade(handle, scratchFile("new.bin", package(NewPlatformText, 200000)).c_str()), 0);
    EXPECT_EQ(events.waitStatus(handle, {14, 15}), IP_NET_DVR_EVENT_FILE_FAILED);
    // No progress was ever reported, so progress stays 0 and the upload fails for silence.
    EXPECT_EQ(IP_NET_DVR_GetUpgradeProgress(handle), 0);
    EXPECT_EQ(IP_NET_DVR_GetUpgradeState(handle), IP_NET_DVR_UPGRADE_TRANSFER_FAILED);
    TearDown();
    events.clear();

    // The upload stalls half-way: progress stops below 100.
    startWith("stall-upload");
    ASSERT_EQ(IP_NET_DVR_Upgrade(handle, scratchFile("new.bin", package(NewPlatformText, 2u << 20)).c_str()), 0);
    EXPECT_EQ(events.waitStatus(handle, {14, 15}), IP_NET_DVR_EVENT_FILE_FAILED);
    // A 2 MiB package stalls part-way, so progress ends above 0 but at most 50.
    EXPECT_GT(IP_NET_DVR_GetUpgradeProgress(handle), 0);
    EXPECT_LE(IP_NET_DVR_GetUpgradeProgress(handle), 50);
    EXPECT_EQ(IP_NET_DVR_GetUpgradeState(handle), IP_NET_DVR_UPGRADE_TRANSFER_FAILED);
    TearDown();
    events.clear();

    // The camera takes no upload at all.
    startWith("refuse-upload");
    ASSERT_EQ(IP_NET_DVR_Upgrade(handle, scratchFile("new.bin", package(NewPlatformText, 1000)).c_str()), 0);
    EXPECT_EQ(events.waitStatus(handle, {14, 15}), IP_NET_DVR_EVENT_FILE_FAILED);
    // The camera refused the upload itself, so it recorded no upgrade and the state is NOT_TAKEN
    // rather than TRANSFER_FAILED.
    EXPECT_EQ(IP_NET_DVR_GetUpgradeState(handle), IP_NET_DVR_UPGRADE_NOT_TAKEN);
    EXPECT_TRUE(camera(0).upgrades.empty());
}

} // namespace
} // namespace vx::netsdk::test
