#include "batch/FileUpload.h"

#include "batch/UploadReadBack.h"

#include "access/BatchLogin.h"
#include "access/DeviceAccess.h"
#include "access/RowUpdatePoster.h"
#include "batch/AudioToPcm.h"
#include "batch/BatchWaitLists.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/UserPrompts.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "sdk/netsdk/NetSdk.h"
#include "sdk/netsdk/wire/FileMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace vx::batch {
namespace {

// A converted prompt the SDK would refuse to send is refused by the conversion already.
static_assert(PcmOutputLimitBytes == vx::netsdk::wire::MaxAudioFileBytes);

using vx::res::LoadText;

void Tell(vx::platform::UserPrompts& prompts, const QString& text)
{
    prompts.showMessage(text, LoadText(ids::AppTitle));
}

uint32_t FailureText(bool audio) { return audio ? ids::UploadAudioFailed : ids::UploadConfigFailed; }

// What lies at a path, a symbolic link taken as itself.
enum class PathKind { Missing, RegularFile, Other };

PathKind KindAt(const QString& path)
{
    std::error_code error;
    const std::filesystem::file_status status =
        std::filesystem::symlink_status(QFile::encodeName(path).toStdString(), error);
    if (error || status.type() == std::filesystem::file_type::not_found)
        return PathKind::Missing;
    return status.type() == std::filesystem::file_type::regular ? PathKind::RegularFile : PathKind::Other;
}

// A link, folder, FIFO or device named as the file to send is refused: a link planted under
// the PCM's name would send whatever file it points to, and a FIFO would stall the sender.
bool IsSendableFile(const QString& path, vx::platform::UserPrompts& prompts)
{
    switch (KindAt(path)) {
    case PathKind::RegularFile:
        return true;
    case PathKind::Missing:
        Tell(prompts, LoadText(ids::UploadFileMissing).arg(QDir::toNativeSeparators(path)));
        return false;
    case PathKind::Other:
        break;
    }
    Tell(prompts, LoadText(ids::UploadFileNotRegular).arg(QDir::toNativeSeparators(path)));
    return false;
}

// True when the MP3 was written after the PCM file: the PCM is then an older prompt's.
bool NewerThan(const QString& mp3, const QString& pcm)
{
    std::error_code error;
    const auto mp3Time = std::filesystem::last_write_time(QFile::encodeName(mp3).toStdString(), error);
    if (error)
        return false;
    const auto pcmTime = std::filesystem::last_write_time(QFile::encodeName(pcm).toStdString(), error);
    return !error && mp3Time > pcmTime;
}

// The MP3's PCM file: made here unless it exists and the MP3 is not newer than it (an
// existing PCM is sent unchanged, but not one older than the MP3 it was made from: the user
// changed the prompt). False after telling the user.
bool EnsurePcmBeside(const QString& mp3, const QString& pcm, vx::platform::UserPrompts& prompts)
{
    const PathKind existing = KindAt(pcm);
    if (existing == PathKind::Other)
        return IsSendableFile(pcm, prompts);
    if (existing == PathKind::RegularFile && !NewerThan(mp3, pcm))
        return true;
    const QString folder = QDir::toNativeSeparators(QFileInfo(pcm).absolutePath());
    if (!QFileInfo(QFileInfo(pcm).absolutePath()).isWritable()) {
        Tell(prompts, LoadText(ids::PcmFolderNotWritable).arg(folder));
        return false;
    }
    std::string reason;
    if (ConvertAudioToPcm(mp3.toStdString(), pcm.toStdString(), PcmChannels, PcmBits, PcmRate, reason) == 0)
        return true;
    if (reason == PcmCreateFailedMessage)
        Tell(prompts, LoadText(ids::PcmFolderNotWritable).arg(folder));
    else
        Tell(prompts, LoadText(ids::AudioConvertFailed).arg(QDir::toNativeSeparators(mp3), QString::fromStdString(reason)));
    return false;
}

} // namespace

QString UploadFileFilter(bool audio)
{
    return audio ? QStringLiteral("MP3 Files (*.mp3);;PCM Files (*.pcm);;All Files (*.*)")
                 : QStringLiteral("INI Files (*.xml);;All Files (*.*)");
}

std::optional<std::string> PrepareUploadFile(const QString& path, bool audio, vx::platform::UserPrompts& prompts)
{
    if (path.isEmpty()) {
        Tell(prompts, LoadText(ids::SelectUploadFileFirst));
        return std::nullopt;
    }
    QString send = path;
    if (audio) {
        const QString ending = path.right(4);
        const bool mp3 = ending == QLatin1String(".mp3") || ending == QLatin1String(".MP3");
        if (!mp3 && ending != QLatin1String(".pcm") && ending != QLatin1String(".PCM")) {
            Tell(prompts, LoadText(ids::ChooseMp3OrPcm));
            return std::nullopt;
        }
        if (mp3) {
            send = path.left(path.size() - 4) + QLatin1String(".pcm");
            if (!EnsurePcmBeside(path, send, prompts))
                return std::nullopt;
        }
    }
    if (!IsSendableFile(send, prompts))
        return std::nullopt;
    const std::u16string wide = send.toStdU16String();
    std::string ansi = vx::platform::WideToAnsi(wide);
    if (vx::platform::AnsiToWide(ansi) != wide) {
        Tell(prompts, LoadText(ids::UploadPathNotAnsi).arg(QDir::toNativeSeparators(send)));
        return std::nullopt;
    }
    return ansi;
}

UploadRun::UploadRun(std::vector<DevicePtr> devicesIn, std::string pathIn, bool audioIn)
    : devices(std::move(devicesIn))
    , path(std::move(pathIn))
    , audio(audioIn)
    , sends(std::make_unique<std::atomic<UploadSend>[]>(devices.size()))
    , verifications(std::make_unique<AtomicState<vx::access::Verification>[]>(devices.size()))
    , differing(devices.size())
    , startTick(vx::platform::GetTickCount())
{
}

void RunUpload(const MaintenanceContext& context, UploadRun& run)
{
    vx::access::EnsureLoggedIn(context.access, run.devices, context.stop);
    vx::access::DeviceList& transfer = context.lists.transfer;
    transfer.clear();
    for (size_t i = 0; i < run.devices.size(); ++i) {
        if (context.stop.stop_requested())
            return;
        const DevicePtr& device = run.devices[i];
        const int handle = device->sessionHandle.load();
        if (handle <= 0 || device->loginState.load() != LoginState::LoggedIn) {
            run.sends[i].store(UploadSend::NotLoggedIn);
            continue;
        }
        // The row and the transfer list are ready before the SDK starts the transfer: a camera
        // that confirms at once must find the device waiting and must not have its success
        // text overwritten by "正在上传文件".
        const int32_t previousKind = device->uploadKind.exchange(UploadKindBatch);
        transfer.append(device);
        vx::access::PostCommandStep(context.access.port(), context.outcomes.kind(), device, steps::UploadSendStep,
                                    vx::access::StepState::Started);
        context.access.rows().reportStatus(device, LoadText(ids::UploadInProgress));
        const int started = run.audio ? IP_NET_DVR_SetAudioFile(handle, run.path.c_str())
                                      : IP_NET_DVR_SetConfigFile(handle, run.path.c_str());
        if (started == 0) {
            run.sends[i].store(UploadSend::Started);
            continue;
        }
        // Refused: nothing was handed over, so the device is no upload's any more.
        transfer.remove(device);
        int32_t ours = UploadKindBatch;
        device->uploadKind.compare_exchange_strong(ours, previousKind);
        run.sends[i].store(UploadSend::Refused);
        context.access.rows().reportStatus(device, LoadText(FailureText(run.audio)));
    }
    // The stored files are read back while the window's timer runs; what is not read when it
    // ends stands on the camera's confirmation alone.
    if (context.access.readBackOn())
        ReadBackUploads(context.access, run, run.startTick + UploadTimerMs - vx::access::ReadBackWaitMs - 1000,
                        context.stop);
}

int MarkUnconfirmedUploads(vx::access::DeviceAccess& access, const UploadRun& run)
{
    int marked = 0;
    for (size_t i = 0; i < run.devices.size(); ++i) {
        const DevicePtr& device = run.devices[i];
        if (device->uploadOk.load() != 0 || run.sends[i].load() == UploadSend::NotLoggedIn)
            continue;
        access.rows().reportStatus(device, LoadText(FailureText(run.audio)));
        ++marked;
    }
    return marked;
}

void RecordUploadOutcomes(const UploadRun& run, vx::access::OutcomeLedger& outcomes)
{
    for (size_t i = 0; i < run.devices.size(); ++i) {
        const DevicePtr& device = run.devices[i];
        const vx::access::Verification verification = run.verifications[i].load();
        if (device->uploadOk.load() != 0 && verification == vx::access::Verification::Verified)
            outcomes.verified(device);
        else if (device->uploadOk.load() != 0 && verification == vx::access::Verification::NotRead)
            outcomes.succeed(device);
        else if (device->uploadOk.load() != 0)
            outcomes.differs(device, vx::access::steps::Verify, run.differing[i]);
        else if (run.sends[i].load() == UploadSend::NotLoggedIn)
            outcomes.skip(device, vx::access::OutcomeReason::NoSession);
        else if (run.sends[i].load() != UploadSend::Started)
            outcomes.fail(device, steps::UploadSendStep);
        else
            outcomes.fail(device, steps::UploadTransferStep);
    }
}

} // namespace vx::batch
