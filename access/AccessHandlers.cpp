#include "access/AccessHandlers.h"

#include "access/AnsiText.h"
#include "access/BatchLogin.h"
#include "access/DeviceAccess.h"
#include "access/EventMessages.h"
#include "access/ReplyDocuments.h"
#include "device/DeviceRecord.h"
#include "platform/Clock.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "sdk/netsdk/NetSdk.h"

namespace vx::access {
namespace {

bool InUpgradeStage(const DeviceRecord& device)
{
    const DeviceStage stage = device.stage.load();
    return stage >= DeviceStage::UpgradeFirst && stage <= DeviceStage::UpgradeRestarting;
}

// The reads after a row's successful login. The session handle is in the record already, so
// the replies find their device. No pause between the requests: this runs on the thread that
// learned the outcome, usually one of the SDK's four callback threads, and a pause there held
// every other camera's events back (a hundred logins at once took 2.5 s longer). The SDK keeps
// a session's requests in order and each reply finds its handler by its code.
void ReadAfterLogin(DeviceAccess& access, const DevicePtr& device, int handle)
{
    if (access.state().searchLogin.load()) {
        access.rows().reportStatus(device, res::LoadText(ids::LoginSucceeded));
        if (device->stage == DeviceStage::SearchLogin) {
            SetRecordText(*device, device->currentVersion, {});
            SetRecordText(*device, device->newVersion, {});
            access.rows().postCellText(device, CurrentVersionColumn, QString());
            access.rows().postCellText(device, NewVersionColumn, QString());
            access.QueueVersionRequest(device, VersionKind::AfterSearch);
        }
    }
    if (RecordText(*device, device->cloudId).empty())
        IP_NET_DVR_SystemControl(handle, CommandCloudId, 0, "");
    IP_NET_DVR_GetDVRConfig(handle, CommandMediaConfig, 0, nullptr, 0, nullptr);
}

void OnVersionReply(DeviceAccess& access, int handle, const char* text)
{
    const VersionReply reply = ParseVersionReply(text);
    VersionQueue& queue = access.versionQueue();
    std::lock_guard guard(queue.lock());
    VersionRequestPtr request = queue.findByHandleLocked(handle);
    if (!request)
        return;
    const DevicePtr& device = request->device;
    // A reply without a version attribute still answers the request, with an empty text.
    const std::string version = reply.version.value_or(std::string());
    vx::platform::CopyToField(request->version, version);
    request->state.store(VersionRequest::Answered);
    if (request->kind == VersionKind::AfterSearch) {
        SetRecordText(*device, device->currentVersion, version);
        access.rows().postCellText(device, CurrentVersionColumn, FromAnsi(version));
    }
    queue.removeLocked(request);
    if (reply.identify)
        SetRecordText(*device, device->fsIdentify, *reply.identify);
    access.postToEventThread(MsgVersionDone, request);
}

void OnCloudIdReply(DeviceAccess& access, int handle, const char* text)
{
    const DevicePtr device = access.working().findByHandle(handle);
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
    const DevicePtr device = access.working().findByHandle(handle);
    if (!device)
        return;
    const std::optional<std::string> title = ParseTitleAttribute(text);
    access.rows().postCellText(device, OsdTitleColumn,
                               QString::fromStdU16String(DecodeHexTitle(title.value_or(std::string()))));
}

// 2024: the logins after a search, then the search's end.
void OnSearchFinished(DeviceAccess& access, std::stop_token stop)
{
    EnsureLoggedIn(access, access.working().snapshot(), stop);
    if (stop.stop_requested())
        return;
    IP_NET_DVR_StopSearchIPC();
    access.FinishCommand();
}

// 2027: the version request was answered or timed out. An upgrade claims its own requests
// before this handler sees them.
void OnVersionDone(DeviceAccess& access, const VersionRequestPtr& request)
{
    const DevicePtr& device = request->device;
    if (request->state.load() != VersionRequest::Answered) {
        access.rows().reportStatus(device, res::LoadText(ids::VersionReadFailed));
        return;
    }
    // The version goes to its own column only. Carried through the status text to that column,
    // it stayed there in place of the row's text: a later verdict that replaces the command's
    // success text found the version instead and left the success showing.
    if (request->kind == VersionKind::AfterSearch) {
        const std::string version(vx::platform::FieldText(request->version));
        SetRecordText(*device, device->currentVersion, version);
        access.rows().postCellText(device, CurrentVersionColumn, FromAnsi(version));
    }
}

} // namespace

void RowLoginSettled(DeviceAccess& access, const LoginRequestPtr& request)
{
    const DevicePtr& device = request->device;
    switch (request->outcome.load()) {
    case LoginRequest::LoggedIn:
        ReadAfterLogin(access, device, request->handle.load());
        break;
    case LoginRequest::Failed:
        access.rows().reportStatus(device, res::LoadText(ids::LoginFailed));
        break;
    case LoginRequest::Cancelled:
        return; // the table let the record go
    default:
        break;
    }
    if (InUpgradeStage(*device))
        access.postToEventThread(MsgLoginFinished, request);
}

void RegisterAccessHandlers(DeviceAccess& access)
{
    StatusEventRouter& events = access.statusEvents();
    for (const int event : {EventLoginSucceeded, EventLoginUnreachable, EventLoginBadPassword, EventLoginDenied})
        events.add(event, [&access, event](int handle) {
            access.logins().onOutcome(handle, event);
            return true;
        });
    // A restarting device's row keeps telling how long its latest login attempt has waited.
    access.logins().setRetryHook([&access](const LoginRequestPtr& request, uint32_t sinceAttemptMs) {
        access.rows().reportStatus(request->device, QStringLiteral("%1 %2(s)")
                                                        .arg(res::LoadText(ids::RebootingTryLogin))
                                                        .arg(sinceAttemptMs / 1000));
    });

    ReplyRouter& replies = access.replies();
    const auto unlessRefused = [&access](void (*read)(DeviceAccess&, int, const char*)) {
        return [&access, read](int handle, const ReplyCommand& reply, const char* text) {
            if (!reply.refused)
                read(access, handle, text);
            return true;
        };
    };
    replies.add(CommandMediaConfig, unlessRefused(&OnMediaConfigReply));
    replies.add(CommandVersion, unlessRefused(&OnVersionReply));
    replies.add(CommandCloudId, unlessRefused(&OnCloudIdReply));

    MessageRouter& messages = access.messages();
    messages.add(MsgSearchFinished, [&access](const vx::platform::ThreadMessage&, std::stop_token stop) {
        OnSearchFinished(access, stop);
        return true;
    });
    messages.add(MsgVersionDone, [&access](const vx::platform::ThreadMessage& message, std::stop_token) {
        if (const VersionRequestPtr request = message.object<VersionRequest>())
            OnVersionDone(access, request);
        return true;
    });
}

void DispatchStatusEvent(DeviceAccess& access, int handle, int event)
{
    access.statusEvents().dispatch(event, handle);
}

void DispatchReply(DeviceAccess& access, int handle, int replyCode, const char* text)
{
    const ReplyCommand reply = SplitReplyCode(replyCode);
    const int command = reply.command < 0 ? -reply.command : reply.command;
    if (access.readBacks().deliver(handle, command, reply.refused, text))
        return;
    access.replies().dispatch(command, handle, reply, text ? text : "");
}

} // namespace vx::access
