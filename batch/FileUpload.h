#pragma once
// The file upload of the bottom row of "固件升级": one configuration file (XML) or one audio
// file to every ticked camera. The button's checks run on the UI thread (an MP3 becomes a PCM
// file beside it first); the command worker logs the devices in and hands the file to the SDK
// for each; the transfers end through status events 14/15 (BatchWaitLists); 20 s after the
// start the rows still unconfirmed show the failure text and the controls come back.
//
// Threads: UploadFileFilter, PrepareUploadFile and MarkUnconfirmedUploads on the UI thread;
// RunUpload on the command worker.

#include "batch/MaintenanceCommands.h"
#include "device/DeviceRecord.h"

#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx::platform {
class UserPrompts;
}

namespace vx::batch {

// Nominal ms from the start of an upload to the marking of the unconfirmed rows.
inline constexpr uint32_t UploadTimerMs = 20000;
// Longest path the upload edit takes.
inline constexpr int UploadPathMaxLength = 260;

// The open dialog's filter of "浏览" for each upload type.
QString UploadFileFilter(bool audio);

// The checks of "开始上传" before any device is looked at: a path at all; for audio one of the
// four exact endings ".pcm", ".PCM", ".mp3", ".MP3"; an MP3 converted into the PCM file beside
// it unless that file exists and is not older than the MP3 (then it is sent unchanged); the
// file to send is a regular file (not a link, folder, FIFO or device) and its path can be
// given to the SDK. Returns that path in the system code page, or nothing after telling
// the user why not (a failed conversion names the file and its reason; nothing is sent then).
std::optional<std::string> PrepareUploadFile(const QString& path, bool audio, vx::platform::UserPrompts& prompts);

// What the worker did with one device of an upload.
enum class UploadSend : int8_t { Pending, NotLoggedIn, Refused, Started };

// One upload: its devices (the command's own copy), the file, its type, and per device what
// the worker did (written by the worker, read by the timer on the UI thread).
struct UploadRun {
    UploadRun(std::vector<DevicePtr> devicesIn, std::string pathIn, bool audioIn);

    const std::vector<DevicePtr> devices;
    const std::string path; // system code page
    const bool audio;
    const std::unique_ptr<std::atomic<UploadSend>[]> sends;
    // The read-back of each device's stored file (worker), and the first attribute that
    // differed, written before its verification.
    const std::unique_ptr<AtomicState<vx::access::Verification>[]> verifications;
    std::vector<std::string> differing;
    // When the command started (the platform clock): the window's timer ends it 20 s later.
    const uint32_t startTick;
};

// Command 1031 on the worker. Ends early (without texts) when the stop is requested.
void RunUpload(const MaintenanceContext& context, UploadRun& run);

// The timer's end of an upload: every device without a confirmation shows the type's failure
// text, except one that was never logged in (its row keeps "登录失败"). Returns how many.
int MarkUnconfirmedUploads(vx::access::DeviceAccess& access, const UploadRun& run);

// Step names of an upload's outcomes.
namespace steps {
inline constexpr std::string_view UploadSendStep = "send";
inline constexpr std::string_view UploadTransferStep = "transfer";
} // namespace steps

// The timer's end of an upload, as outcomes: a confirmed transfer succeeded; a device never
// logged in was skipped without a session; one whose send the SDK refused (or that the worker
// had not reached) failed at "send";
// every other failed at "transfer" (refused or never confirmed by the camera).
void RecordUploadOutcomes(const UploadRun& run, vx::access::OutcomeLedger& outcomes);

} // namespace vx::batch
