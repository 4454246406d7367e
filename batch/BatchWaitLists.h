#pragma once
// The wait lists of the batch commands and the replies that end their waits: the clock-setting
// list (reply 1005), the restore wait (the devices a restore was sent to; reply 1096 of the
// simple restore, and the full restore's search; its lock also guards the restore results)
// and the transfer list of the file uploads (status events 14 and 15). The handlers are
// registered on the access layer's routers when the lists are created.

#include "access/DeviceList.h"

namespace vx::access {
class DeviceAccess;
}

namespace vx::batch {

inline constexpr int CommandClockSet = 1005;
inline constexpr int CommandSimpleRestore = 1096;
// uploadKind of a device whose file upload of a batch is outstanding.
inline constexpr int32_t UploadKindBatch = 2;

class BatchWaitLists final {
public:
    explicit BatchWaitLists(vx::access::DeviceAccess& access);
    BatchWaitLists(const BatchWaitLists&) = delete;
    BatchWaitLists& operator=(const BatchWaitLists&) = delete;

    vx::access::DeviceList timeSync;
    vx::access::DeviceList restoreWait;
    vx::access::DeviceList transfer;

private:
    bool onClockReply(int handle, bool refused);
    bool onRestoreReply(int handle, bool refused);
    bool onTransferEvent(int handle, bool finished);

    vx::access::DeviceAccess& m_access;
};

} // namespace vx::batch
