#pragma once
// An ordered list of shared device records with its own lock: the working list and the wait
// lists of the commands. A list holds its own reference to each record, so a record stays
// valid for every thread that found it in a list, even after the device table let it go.

#include "device/DeviceRecord.h"
#include "platform/LockedList.h"

namespace vx::access {

class DeviceList final : public vx::platform::LockedList<DevicePtr> {
public:
    // The first record whose session handle equals `handle` (above 0), or null.
    DevicePtr findByHandle(int handle) const
    {
        std::lock_guard guard(lock());
        return findByHandleLocked(handle);
    }
    DevicePtr findByHandleLocked(int handle) const
    {
        if (handle <= 0)
            return nullptr;
        return findIfLocked([handle](const DevicePtr& d) { return d && d->sessionHandle.load() == handle; });
    }
};

} // namespace vx::access
