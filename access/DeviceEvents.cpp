/*
 * Turns the SDK's status events and reply codes into changes to device records, rows and login or
 * version requests. OnStatusEvent and OnReply get the DeviceAccess back from the user pointer and
 * hand off to HandleStatusEvent and HandleReply, which choose a handler by event or by command.
 * Each handler finds the record by session handle in the list or queue of its flow, stores single
 * atomic fields, and passes further work on as row updates, event-thread messages or follow-up SDK
 * requests. Every handler returns 0, and a handle that the searched list does not know is dropped.
 */
#include "access/DeviceEvents.h"

#include "access/AnsiText.h"
#include "access/DeviceAccess.h"
#include "access/EventMessages.h"
#include "access/ReplyDocuments.h"
#include "access/ReplyFlags.h"
#include "device/DeviceRecord.h"
#include "platform/Clock.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "sdk/netsdk/NetSdk.h"

#include <cstdlib>

namespace vx::access {
namespace {

// HandleReply compares these with the command of a split reply code after its sign is removed.
constexpr int CommandMediaConfig = 500;
constexpr int CommandVersion = 1012;
constexpr int CommandCloudId = 1026;
constexpr int CommandClockSet = 1005;
constexpr int CommandSimpleRestore = 1096;
constexpr int CommandUpgradeCheck = 1009;

// Outside the image test, each of these three events becomes login outcome -1.
bool IsLoginFailure(int event)
{
    return event == EventLoginUnreachable || event == EventLoginBadPassword || event == EventLoginDenied;
}

// In image-test mode a successful login only marks the image-test record (loginState 1) and asks
// the camera for its version; the answer goes to the image-test branch of OnVersionReply.
void OnImageTestLogin(DeviceAccess& access, int handle)
{
    DeviceRefList& list = access.lists().imageTest;
    // Held over the lookup and the request, so the record cannot leave the list between them.
    std::lock_guard guard(list.lock());
    if (DeviceRecord* device = list.findByHandle(handle)) {
        device->loginState.store(1);
        IP_NET_DVR_SystemControl(handle, CommandVersion, 0, "RESPONSE_PARAM");
    }
}

// If a queued request already has this handle, the outcome is applied under the queue lock;
// otherwise it is kept so the login thread can apply it once the request learns its handle.
void OnLoginOutcome(DeviceAccess& access, int handle, int outcome)
{
    {
        LoginQueue& queue = access.loginQueue();
        std::lock_guard guard(queue.lock());
        if (LoginRequestPtr request = queue.findByHandleLocked(handle))
            ApplyLoginOutcomeLocked(access, request, handle, outcome);
        else
            queue.rememberEarlyOutcomeLocked(handle, outcome);
    }
    // Set after the queue lock is released, so the woken waiter can take that lock at once.
    access.loginEvent().set();
    // A configuration run follows its own devices' logins through loginState, separately from the
    // login queue.
    if (DeviceRecord* device = access.lists().configRun.findByHandle(handle))
        device->loginState.store(outcome);
}

void OnTransferEvent(DeviceAccess& access, int handle, bool finished)
{
    DeviceRecord* device = access.lists().transfer.findByHandle(handle);
    if (!device)
        return;
    // For any upload kind other than 2, the result goes to the event thread as MsgUploadComplete
    // or MsgUploadFailed with the handle as its word; kind 2 is reported in the row here.
    if (device->uploadKind.load() != 2) {
        access.postToEventThread(finished ? MsgUploadComplete : MsgUploadFailed, static_cast<uintptr_t>(handle));
        return;
    }
    const bool audio = access.state().uploadTypeIndex.load() == UploadTypeAudio;
    device->uploadOk.store(finished ? 1 : 0);
    // Example: a finished transfer with the audio upload type shows UploadAudioSucceeded, and a
    // failed one with any other type shows UploadConfigFailed.
    const uint32_t text = finished ? (audio ? ids::UploadAudioSucceeded : ids::UploadConfigSucceeded)
                                   : (audio ? ids::UploadAudioFailed : ids::UploadConfigFailed);
    access.rows().reportStatus(device, res::LoadText(text));
}

void OnVersionReply(DeviceAccess& access, int handle, const char* text)
{
    const VersionReply reply = ParseVersionReply(text);
    // The image test stores the version only when the reply carries one and never touches the
    // version queue.
    if (access.state().imageTestMode.load()) {
        DeviceRefList& list = access.lists().imageTest;
        std::lock_guard guard(list.lock());
        DeviceRecord* device = list.findByHandle(handle);
        if (device && reply.version)
            SetRecordText(*device, device->currentVersion, *reply.version);
        return;
    }
    VersionQueue& queue = access.versionQueue();
    // Held over the lookup, the answer and the removal, so other holders of the lock see the
    // request either still waiting or already answered and gone.
    std::lock_guard guard(queue.lock());
    VersionRequestPtr request = queue.findByHandleLocked(handle);
    if (!request)
        return;
    DeviceRecord* device = request->device;
    // A reply without a version attribute still answers the request, with an empty text.
    const std::string version = reply.version.value_or(std::string());
    vx::platform::CopyToField(request->version, version);
    request->state.store(VersionRequest::Answered);
    // Only an AfterSearch request writes the record and the current-version cell; other kinds
    // leave the version in the request for the MsgVersionDone handler.
    if (request->kind == VersionKind::AfterSearch) {
        SetRecordText(*device, device->currentVersion, version);
        access.rows().postCellText(device, CurrentVersionColumn, FromAnsi(version));
    }
    queue.removeLocked(request);
    if (reply.identify)
        SetRecordText(*device, device->fsIdentify, *reply.identify);
    // The request is parked, and the message carries only its key; it stays alive until the event
    // thread takes it, even after the queue let it go.
    access.postToEventThread(MsgVersionDone, access.parkVersionRequest(request));
}

void OnCloudIdReply(DeviceAccess& access, int handle, const char* text)
{
    DeviceRecord* device = access.lists().working.findByHandle(handle);
    // The first cloud id stored is kept; a reply that does not parse leaves the field empty, so
    // the next successful login asks again.
    if (!device || !RecordText(*device, device->cloudId).empty())
        return;
    const std::optional<std::string> id = ParseCloudIdReply(text);
    if (!id)
        return;
    const std::string taken = CloudIdFromReply(*id);
    SetRecordText(*device, device->cloudId, taken);
    access.rows().postCellText(device, CloudIdColumn, FromAnsi(taken));
}

void OnMediaConfigReply(DeviceAccess& access, int handle, const char* text)
{
    DeviceRecord* device = access.lists().working.findByHandle(handle);
    if (!device)
        return;
    const std::optional<std::string> title = ParseTitleAttribute(text);
    // A reply without a title attribute still updates the cell, with an empty title.
    access.rows().postCellText(device, OsdTitleColumn,
                               QString::fromStdU16String(DecodeHexTitle(title.value_or(std::string()))));
}

} // namespace

// Any negative outcome marks the request -1 and reports the failure; nothing is requested from the
// camera.
void ApplyLoginOutcomeLocked(DeviceAccess& access, const LoginRequestPtr& request, int handle, int outcome)
{
    DeviceRecord* device = request->device;
    if (outcome < 0) {
        request->outcome.store(-1);
        access.rows().reportStatus(device, res::LoadText(ids::LoginFailed));
        return;
    }
    request->outcome.store(1);
    // The replies to the requests below find the device by its handle; the login thread
    // would store it only on its next pass, after a fast camera has already answered.
    device->sessionHandle.store(handle);
    // Both pauses below end early on the stop request; they run while the caller still holds the
    // login-queue lock.
    const std::stop_token stop = access.stopToken();
    // In a search login, a device at stage 4 has both versions cleared in the record and the row
    // before an AfterSearch version request is queued; its reply then fills the current version.
    if (access.state().searchLogin.load()) {
        access.rows().reportStatus(device, res::LoadText(ids::LoginSucceeded));
        vx::platform::Sleep(20, stop);
        if (device->stage.load() == 4) {
            SetRecordText(*device, device->currentVersion, {});
            SetRecordText(*device, device->newVersion, {});
            access.rows().postCellText(device, CurrentVersionColumn, QString());
            access.rows().postCellText(device, NewVersionColumn, QString());
            access.QueueVersionRequest(device, VersionKind::AfterSearch);
        }
    }
    // The cloud id is asked for only while the record has none, followed by a 100 ms pause before
    // the media-config request.
    if (RecordText(*device, device->cloudId).empty()) {
        IP_NET_DVR_SystemControl(handle, CommandCloudId, 0, "");
        vx::platform::Sleep(100, stop);
    }
    IP_NET_DVR_GetDVRConfig(handle, CommandMediaConfig, 0, nullptr, 0, nullptr);
}

int HandleStatusEvent(DeviceAccess& access, int handle, int event)
{
    const bool imageTest = access.state().imageTestMode.load() != 0;
    if (event == EventLoginSucceeded) {
        if (imageTest)
            OnImageTestLogin(access, handle);
        else
            OnLoginOutcome(access, handle, 1);
    } else if (IsLoginFailure(event)) {
        // Failures are ignored in image-test mode; events other than the login and transfer ones
        // are ignored in every mode.
        if (!imageTest)
            OnLoginOutcome(access, handle, -1);
    } else if (event == EventTransferFinished || event == EventTransferFailed) {
        OnTransferEvent(access, handle, event == EventTransferFinished);
    }
    return 0;
}

int HandleReply(DeviceAccess& access, int handle, int replyCode, const char* text)
{
    const ReplyCommand reply = SplitReplyCode(replyCode);
    // The sign is removed, so a negative command code reaches the same handler as its positive
    // form.
    const int command = std::abs(reply.command);
    // A command with a reply-flag index belongs to a configuration run: its flag becomes 1 when
    // accepted and -1 when refused, and no other handler sees it.
    if (const int flag = ReplyFlagIndex(command); flag >= 0) {
        if (DeviceRecord* device = access.lists().configRun.findByHandle(handle))
            device->replyFlags[flag].store(reply.refused ? -1 : 1);
        return 0;
    }
    // These three are handled only when accepted; a refused one falls to the second switch and
    // ends at its default.
    if (!reply.refused) {
        switch (command) {
        case CommandMediaConfig:
            OnMediaConfigReply(access, handle, text);
            return 0;
        case CommandVersion:
            OnVersionReply(access, handle, text);
            return 0;
        case CommandCloudId:
            OnCloudIdReply(access, handle, text);
            return 0;
        default:
            break;
        }
    }
    switch (command) {
    case CommandClockSet: {
        DeviceRefList& list = access.lists().timeSync;
        std::lock_guard guard(list.lock());
        if (DeviceRecord* device = list.findByHandle(handle))
            device->timeSyncResult.store(reply.refused ? 2 : 1);
        break;
    }
    case CommandSimpleRestore: {
        // The restore-wait lock guards the restore result even though the record is looked up in
        // the working list; an accepted restore is followed by a reboot.
        std::lock_guard guard(access.lists().restoreWait.lock());
        if (DeviceRecord* device = access.lists().working.findByHandle(handle)) {
            device->restoreState.store(reply.refused ? 2 : 1);
            if (!reply.refused)
                IP_NET_DVR_RebootDVR(handle);
        }
        break;
    }
    case CommandUpgradeCheck:
        // The answer to the upgrade check goes to the event thread with the handle as the message
        // word.
        access.postToEventThread(reply.refused ? MsgFileRefused : MsgFileAccepted, static_cast<uintptr_t>(handle));
        break;
    default:
        break;
    }
    return 0;
}

int OnStatusEvent(int handle, int event, long value, void* user)
{
    // Without a user pointer the event is ignored; the event value is not used.
    return user ? HandleStatusEvent(*static_cast<DeviceAccess*>(user), handle, event) : 0;
}

int OnReply(int handle, int replyCode, const char* text, void* user)
{
    return user ? HandleReply(*static_cast<DeviceAccess*>(user), handle, replyCode, text) : 0;
}

} // namespace vx::access
