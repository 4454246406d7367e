/*
 * Registers the batch commands' reply and status handlers when the wait lists are built, so each
 * reply or event records its outcome on the device found in the list it waits in. Clock and
 * restore replies set the device's wait outcome under that list's lock. Transfer events set the
 * batch upload's result and its row text. When the access layer forgets its records, all three
 * lists are emptied.
 */
#include "batch/BatchWaitLists.h"

#include "access/AccessHandlers.h"
#include "access/DeviceAccess.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "sdk/netsdk/NetSdk.h"

namespace vx::batch {

BatchWaitLists::BatchWaitLists(vx::access::DeviceAccess& access) : m_access(access)
{
    // The handlers capture this, so the lists must outlive every call the access layer's routers
    // make to them.
    access.replies().add(CommandClockSet, [this](int handle, const vx::access::ReplyCommand& reply, const char*) {
        return onClockReply(handle, reply.refused);
    });
    access.replies().add(CommandSimpleRestore,
                         [this](int handle, const vx::access::ReplyCommand& reply, const char*) {
                             return onRestoreReply(handle, reply.refused);
                         });
    access.statusEvents().add(vx::access::EventTransferFinished,
                              [this](int handle) { return onTransferEvent(handle, true); });
    access.statusEvents().add(vx::access::EventTransferFailed,
                              [this](int handle) { return onTransferEvent(handle, false); });
    // Emptying the lists drops every pending wait, so a later reply for a forgotten handle finds
    // no device and changes nothing.
    access.addForgetRecordsHook([this] {
        timeSync.clear();
        restoreWait.clear();
        transfer.clear();
    });
}

bool BatchWaitLists::onClockReply(int handle, bool refused)
{
    std::lock_guard guard(timeSync.lock());
    if (const DevicePtr device = timeSync.findByHandleLocked(handle))
        device->timeSyncResult.store(refused ? WaitOutcome::Failed : WaitOutcome::Done);
    // The reply counts as handled even when no waiting device has this handle.
    return true;
}

bool BatchWaitLists::onRestoreReply(int handle, bool refused)
{
    std::lock_guard guard(restoreWait.lock());
    if (const DevicePtr device = restoreWait.findByHandleLocked(handle)) {
        // Only an accepted restore triggers the reboot below; a refused one is just marked Failed.
        device->restoreState.store(refused ? WaitOutcome::Failed : WaitOutcome::Done);
        // An accepted restore takes effect when the camera restarts.
        if (!refused)
            IP_NET_DVR_RebootDVR(handle);
    }
    return true;
}

// A transfer of a batch upload: the row shows the outcome in the words of the upload type.
// Other transfers (a firmware upgrade's) are left to their owner.
bool BatchWaitLists::onTransferEvent(int handle, bool finished)
{
    const DevicePtr device = transfer.findByHandle(handle);
    if (!device || device->uploadKind.load() != UploadKindBatch)
        return false;
    // The row text follows the upload type selected in the shared access state now, not a type
    // stored with the device.
    const bool audio = m_access.state().uploadTypeIndex.load() == vx::access::UploadTypeAudio;
    // uploadOk becomes 1 on the finished event and 0 on the failed one.
    device->uploadOk.store(finished ? 1 : 0);
    const uint32_t text = finished ? (audio ? ids::UploadAudioSucceeded : ids::UploadConfigSucceeded)
                                   : (audio ? ids::UploadAudioFailed : ids::UploadConfigFailed);
    m_access.rows().reportStatus(device, vx::res::LoadText(text));
    return true;
}

} // namespace vx::batch
