// The file upload against the in-process simulator: the start checks with their messages, the
// MP3 converted beside itself (or an existing PCM sent unchanged), what each camera stored, the
// row texts of refused, failing, stalled and late transfers, and the controls coming back with
// the upload timer.
#include "batch/AudioToPcm.h"
#include "batch/BatchEngine.h"
#include "batch/BatchWaitLists.h"
#include "batch/FileUpload.h"
#include "batch/UploadReadBack.h"
#include "access/ReadBack.h"
#include "access/ReadBackText.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "support/CoreLab.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <vector>

namespace vx::batch {
namespace {

using vx::test::CoreLab;
using vx::test::NumberedLabFleet;
using vx::test::RunUntil;

QString Text(uint32_t id) { return vx::res::LoadText(id); }

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class UploadLabTest : public CoreLab {
protected:
    void startUploadLab(camsim::FleetSpec fleet)
    {
        startLab(std::move(fleet));
        searchAndWait();
        // Every status text a row shows, in order.
        recordStatusTexts([this](const std::string& serial, const QString& text) { history[serial].push_back(text); });
    }
    QString file(const QString& name) const { return dir.filePath(name); }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile out(file(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return file(name);
    }
    QString writeMp3(const QString& name, double seconds = 1.0)
    {
        vx::test::TestMediaSpec spec;
        spec.seconds = seconds;
        std::string error;
        EXPECT_TRUE(vx::test::WriteTestMedia(file(name).toStdString(), spec, error)) << error;
        return file(name);
    }
    // Starts the upload and runs the event loop until its timer gave the controls back.
    void uploadAndWait(const QString& path, bool audio)
    {
        state.uploadTypeIndex = audio ? 1 : 0;
        const int finished = port->commandsFinished;
        core->batch().StartUpload(path);
        ASSERT_FALSE(port->commandControlsEnabled) << "the upload started";
        ASSERT_TRUE(RunUntil([&] { return port->commandsFinished > finished && port->commandControlsEnabled; }));
        EXPECT_EQ(core->batch().lockingCommands(), 0);
    }
    std::vector<QString>& messages() { return port->recordedPrompts.messages; }
    // Moves a file's modification time `seconds` from now (no waiting for the clock).
    static void setModified(const QString& path, int seconds)
    {
        const std::filesystem::path name(QFile::encodeName(path).toStdString());
        std::filesystem::last_write_time(name, std::filesystem::file_time_type::clock::now() +
                                                   std::chrono::seconds(seconds));
    }

    QTemporaryDir dir;
    std::map<std::string, std::vector<QString>> history;
};

// Every check that stops an upload before a device is looked at: its message, no file sent,
// no PCM file left behind, the controls untouched.
TEST_F(UploadLabTest, StartChecksRefuseWithTheirMessageAndSendNothing)
{
    startUploadLab(NumberedLabFleet(1));
    tickAll();
    writeMp3("prompt.Mp3");
    writeFile("notes.mp3", "these are notes, not a sound\n");
    writeMp3("taken.mp3");
    QDir().mkpath(file("taken.pcm")); // the PCM's name is taken by a folder
    // Links and FIFOs under the names of the files to send: a planted link would send the file
    // it names, a FIFO would stall the sender.
    const QString secret = writeFile("secret.txt", "not for the cameras");
    QFile::link(secret, file("linked.pcm"));
    QFile::link(secret, file("linked.xml"));
    writeMp3("linkbeside.mp3");
    QFile::link(secret, file("linkbeside.pcm"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(file("fifo.pcm")).constData(), 0644), 0);
    struct Case {
        QString path;
        bool audio;
        QString message;
    };
    const std::vector<Case> cases = {
        {QString(), true, Text(ids::SelectUploadFileFirst)},
        {QString(), false, Text(ids::SelectUploadFileFirst)},
        {file("prompt.Mp3"), true, Text(ids::ChooseMp3OrPcm)},
        {file("prompt.wav"), true, Text(ids::ChooseMp3OrPcm)},
        {file("prompt.pcM"), true, Text(ids::ChooseMp3OrPcm)},
        {file("notes.mp3"), true, Text(ids::AudioConvertFailed).arg(file("notes.mp3"), "Error opening the file")},
        {file("taken.mp3"), true, Text(ids::UploadFileNotRegular).arg(file("taken.pcm"))},
        {file("linked.pcm"), true, Text(ids::UploadFileNotRegular).arg(file("linked.pcm"))},
        {file("linked.xml"), false, Text(ids::UploadFileNotRegular).arg(file("linked.xml"))},
        {file("linkbeside.mp3"), true, Text(ids::UploadFileNotRegular).arg(file("linkbeside.pcm"))},
        {file("fifo.pcm"), true, Text(ids::UploadFileNotRegular).arg(file("fifo.pcm"))},
        {file("absent.pcm"), true, Text(ids::UploadFileMissing).arg(file("absent.pcm"))},
        {file("absent.xml"), false, Text(ids::UploadFileMissing).arg(file("absent.xml"))},
    };
    for (const Case& c : cases) {
        messages().clear();
        state.uploadTypeIndex = c.audio ? 1 : 0;
        core->batch().StartUpload(c.path);
        ASSERT_EQ(messages().size(), 1u) << c.path.toStdString();
        EXPECT_EQ(messages().front(), c.message);
        EXPECT_TRUE(port->commandControlsEnabled) << c.path.toStdString();
    }
    EXPECT_FALSE(QFile::exists(file("notes.pcm")));
    EXPECT_EQ(ReadFile(secret), QByteArray("not for the cameras"));
    EXPECT_FALSE(QFile::exists(file("prompt.pcm")));
    RunUntil([] { return false; }, 300);
    const camsim::CameraSnapshot cam = camera("SN0001");
    EXPECT_FALSE(cam.audioFile.has_value());
    EXPECT_FALSE(cam.configFile.has_value());
}

// No ticked row after the file checks passed: the selection message, nothing sent.
TEST_F(UploadLabTest, NoTickedRowAsksForASelection)
{
    startUploadLab(NumberedLabFleet(1));
    core->batch().StartUpload(writeFile("a.pcm", "pcm"));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages().front(), Text(ids::SelectDeviceFirst));
    EXPECT_TRUE(RunUntil([&] { return port->commandControlsEnabled; }, 5000));
}

// An MP3 (a Chinese name with blanks) is converted beside itself and every camera stores the
// PCM file byte for byte; the rows show the audio success.
TEST_F(UploadLabTest, Mp3IsConvertedAndEveryCameraStoresThePcmBytes)
{
    startUploadLab(NumberedLabFleet(2));
    tickAll();
    const QString mp3 = writeMp3(QStringLiteral("门口 提示音.mp3"));
    uploadAndWait(mp3, true);
    const QByteArray pcm = ReadFile(file(QStringLiteral("门口 提示音.pcm")));
    EXPECT_EQ(pcm.size(), 16000);
    EXPECT_TRUE(messages().empty());
    for (const char* serial : {"SN0001", "SN0002"}) {
        const camsim::CameraSnapshot cam = camera(serial);
        ASSERT_TRUE(cam.audioFile.has_value()) << serial;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(cam.audioFile->bytes.data()),
                             static_cast<qsizetype>(cam.audioFile->bytes.size())),
                  pcm)
            << serial;
        EXPECT_FALSE(cam.configFile.has_value());
        EXPECT_EQ(cell(serial, 3), Text(ids::UploadAudioSucceeded)) << serial;
        EXPECT_EQ(history[serial].front(), Text(ids::UploadInProgress)) << serial;
        EXPECT_EQ(device(serial)->uploadKind.load(), UploadKindBatch);
    }
}

// With the read-back on, each camera's stored file is read back after its confirmation and
// its size and CRC-32 compared: the outcome is verified and the camera saw the read.
TEST_F(UploadLabTest, AStoredFileIsReadBackAndVerified)
{
    camsim::FleetSpec fleet = NumberedLabFleet(3);
    ASSERT_TRUE(camsim::ParseFaults("ignore-writes", fleet.cameras[2].faults)); // confirms, stores nothing
    startUploadLab(std::move(fleet));
    tickAll();
    const QByteArray bytes("<Config><Item Name=\"a\" /></Config>\n");
    uploadAndWait(writeFile(QStringLiteral("camera.xml"), bytes), false);
    ASSERT_FALSE(port->commandsEnded.empty());
    const auto& ended = port->commandsEnded.back();
    ASSERT_EQ(ended.kind, vx::access::CommandKind::Upload);
    ASSERT_EQ(ended.outcomes.size(), 3u);
    for (const vx::access::CommandOutcome& outcome : ended.outcomes) {
        const std::string serial = RecordText(*outcome.device, outcome.device->serialNumber);
        const camsim::CameraSnapshot cam = camera(serial);
        EXPECT_TRUE(std::any_of(cam.documents.begin(), cam.documents.end(), [](const camsim::ReceivedDocument& d) {
            return d.code == vx::access::ReadStoredConfigFile;
        })) << serial;
        if (serial == "SN0003") {
            EXPECT_FALSE(cam.configFile.has_value());
            EXPECT_EQ(outcome.result, vx::access::OutcomeResult::Failed);
            EXPECT_EQ(outcome.verification, vx::access::Verification::Differs);
            EXPECT_EQ(outcome.differing, "StoredFile");
            EXPECT_EQ(cell(serial, vx::access::StatusColumn), vx::access::ReadBackFailureText("StoredFile"));
            continue;
        }
        EXPECT_TRUE(outcome.succeeded()) << serial;
        EXPECT_EQ(outcome.verification, vx::access::Verification::Verified) << serial;
        ASSERT_TRUE(cam.configFile.has_value()) << serial;
        EXPECT_EQ(cam.configFile->bytes.size(), static_cast<size_t>(bytes.size()));
    }
}

// What a camera's description of its stored file must say about the file that was sent.
TEST(UploadReadBackTest, TheStoredFilesSizeAndChecksumMustMatch)
{
    const FileDigest sent{5, 0x3610a686}; // "hello"
    const struct {
        const char* reply;
        std::optional<std::string> difference;
    } cases[] = {
        {R"(<StoredFile Kind="config" Name="a" Size="5" CRC32="3610a686"/>)", std::nullopt},
        {R"(<StoredFile Kind="config" Name="a" Size="4" CRC32="3610a686"/>)", "StoredFile.Size"},
        {R"(<StoredFile Kind="config" Name="a" Size="5" CRC32="00000000"/>)", "StoredFile.CRC32"},
        {R"(<StoredFile Kind="config" Name="a" Size="5x" CRC32="3610a686"/>)", "StoredFile.Size"},
        {R"(<RESPONSE_PARAM Code="3145729" Result="0"/>)", "document"},
        {"", "document"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoredFileDifference(c.reply, sent), c.difference) << c.reply;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hello.bin"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("hello");
    out.close();
    const std::optional<FileDigest> digest = DigestOfFile(QFile::encodeName(path).toStdString());
    ASSERT_TRUE(digest.has_value());
    EXPECT_EQ(digest->size, sent.size);
    EXPECT_EQ(digest->crc32, sent.crc32);
    EXPECT_FALSE(DigestOfFile(QFile::encodeName(dir.filePath(QStringLiteral("missing"))).toStdString()).has_value());
}

// A PCM file beside the MP3, not older than it, is sent as it is, not converted again.
TEST_F(UploadLabTest, ExistingPcmBesideTheMp3IsSentUnchanged)
{
    startUploadLab(NumberedLabFleet(1));
    tickAll();
    const QByteArray existing("an earlier prompt, kept as it is");
    const QString mp3 = writeMp3("prompt.mp3");
    writeFile("prompt.pcm", existing);
    setModified(mp3, -3600);
    uploadAndWait(mp3, true);
    EXPECT_EQ(ReadFile(file("prompt.pcm")), existing);
    const camsim::CameraSnapshot cam = camera("SN0001");
    ASSERT_TRUE(cam.audioFile.has_value());
    EXPECT_EQ(std::string(cam.audioFile->bytes.begin(), cam.audioFile->bytes.end()), existing.toStdString());
}

// The user changed the prompt: an MP3 newer than the PCM beside it is converted again, and
// the cameras get the new prompt, not the old PCM.
TEST_F(UploadLabTest, Mp3NewerThanItsPcmIsConvertedAgain)
{
    startUploadLab(NumberedLabFleet(1));
    tickAll();
    const QString pcm = writeFile("prompt.pcm", "the prompt before the change");
    const QString mp3 = writeMp3("prompt.mp3");
    setModified(pcm, -3600);
    uploadAndWait(mp3, true);
    const QByteArray converted = ReadFile(pcm);
    EXPECT_EQ(converted.size(), 16000);
    const camsim::CameraSnapshot cam = camera("SN0001");
    ASSERT_TRUE(cam.audioFile.has_value());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(cam.audioFile->bytes.data()),
                         static_cast<qsizetype>(cam.audioFile->bytes.size())),
              converted);
    EXPECT_EQ(cell("SN0001", 3), Text(ids::UploadAudioSucceeded));
}

// Configuration uploads to cameras that take it, refuse it, break it off, stall it, take it
// silently, or cannot be logged in: each row ends with its text; only the first camera stores
// the file.
TEST_F(UploadLabTest, ConfigurationUploadFaultsEndWithTheirTexts)
{
    camsim::FleetSpec fleet = NumberedLabFleet(6);
    fleet.cameras[1].faults.refuseUpload = true;
    fleet.cameras[2].faults.failUpload = true;
    fleet.cameras[3].faults.stallUpload = true;
    fleet.cameras[4].faults.noProgress = true;
    fleet.cameras[5].faults.refuseLogin = true;
    startUploadLab(fleet);
    tickAll();
    const QByteArray xml("<CONFIG><Item Name=\"x\" Value=\"1\"/></CONFIG>\n");
    uploadAndWait(writeFile("settings.xml", xml), false);

    const camsim::CameraSnapshot good = camera("SN0001");
    ASSERT_TRUE(good.configFile.has_value());
    EXPECT_EQ(std::string(good.configFile->bytes.begin(), good.configFile->bytes.end()), xml.toStdString());
    EXPECT_EQ(cell("SN0001", 3), Text(ids::UploadConfigSucceeded));
    for (const char* serial : {"SN0002", "SN0003", "SN0004", "SN0005"}) {
        EXPECT_EQ(cell(serial, 3), Text(ids::UploadConfigFailed)) << serial;
        EXPECT_FALSE(camera(serial).configFile.has_value()) << serial;
    }
    EXPECT_EQ(cell("SN0006", 3), Text(ids::LoginFailed));
    EXPECT_TRUE(messages().empty());
}

// A camera that confirms only after 25 s: the row shows the failure when the timer ends at
// 20 s, and the success when the confirmation arrives.
TEST_F(UploadLabTest, LateConfirmationFollowsTheTimersFailure)
{
    startUploadLab(NumberedLabFleet(1));
    camsim::Faults slow;
    slow.delayMs = 25000;
    sim->setFaults(0, slow);
    tickAll();
    uploadAndWait(writeFile("late.xml", "<CONFIG/>\n"), false);
    EXPECT_EQ(cell("SN0001", 3), Text(ids::UploadConfigFailed));
    ASSERT_TRUE(RunUntil([&] { return cell("SN0001", 3) == Text(ids::UploadConfigSucceeded); }, 30000));
    const std::vector<QString> expected = {Text(ids::UploadInProgress), Text(ids::UploadConfigFailed),
                                           Text(ids::UploadConfigSucceeded)};
    EXPECT_EQ(history["SN0001"], expected);
    EXPECT_TRUE(camera("SN0001").configFile.has_value());
}

// The file disappears after the checks, while the worker still logs the cameras in (a second
// camera never answers its login, so the worker waits out the login's bound before it sends):
// the SDK cannot open the file and the row shows the failure.
TEST_F(UploadLabTest, FileRemovedBeforeTheWorkerSendsItFails)
{
    startUploadLab(NumberedLabFleet(2));
    tickAll();
    const QString path = writeFile("gone.xml", "<CONFIG/>\n");
    core->access().Logout(device("SN0002"));
    camsim::Faults silentLogin;
    silentLogin.silentLogin = true;
    sim->setFaults(1, silentLogin);
    state.uploadTypeIndex = 0;
    core->batch().StartUpload(path);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(RunUntil([&] { return port->commandControlsEnabled && history["SN0001"].size() >= 2; }, 60000));
    EXPECT_EQ(cell("SN0001", 3), Text(ids::UploadConfigFailed));
    EXPECT_FALSE(camera("SN0001").configFile.has_value());
    // Refused by the SDK: nothing was handed over, so the device is no upload's.
    EXPECT_EQ(device("SN0001")->uploadKind.load(), 0);
}

// "浏览" asks with the filter of the selected type and hands back the choice.
TEST_F(UploadLabTest, BrowseUsesTheFilterOfTheUploadType)
{
    startUploadLab(NumberedLabFleet(1));
    port->recordedPrompts.fileAnswer = file("x.mp3");
    state.uploadTypeIndex = 1;
    EXPECT_EQ(core->batch().ChooseUploadFile(), file("x.mp3"));
    state.uploadTypeIndex = 0;
    port->recordedPrompts.fileAnswer.clear();
    EXPECT_TRUE(core->batch().ChooseUploadFile().isEmpty());
    const std::vector<QString> expected = {"MP3 Files (*.mp3);;PCM Files (*.pcm);;All Files (*.*)",
                                           "INI Files (*.xml);;All Files (*.*)"};
    EXPECT_EQ(port->recordedPrompts.openFilters, expected);
}

} // namespace
} // namespace vx::batch
