#pragma once
// An ordered list of references to device records, with its own lock. The records belong to
// the device table; a list never frees them. Every access takes the lock, including reads,
// so a callback thread can search the list while the UI thread or a worker changes it.

#include "platform/AutoResetEvent.h"

#include <cstddef>
#include <mutex>
#include <vector>

struct DeviceRecord;

namespace vx::access {

class DeviceRefList final {
public:
    DeviceRefList() = default;
    DeviceRefList(const DeviceRefList&) = delete;
    DeviceRefList& operator=(const DeviceRefList&) = delete;

    void append(DeviceRecord* device);
    // Removes the first occurrence; false when the device is not in the list.
    bool remove(DeviceRecord* device);
    void clear();
    size_t size() const;
    bool empty() const { return size() == 0; }
    bool contains(const DeviceRecord* device) const;
    // The first record whose session handle equals `handle` (above 0), or none.
    DeviceRecord* findByHandle(int handle) const;
    std::vector<DeviceRecord*> snapshot() const;

    // For a caller that must hold the list's lock over a lookup and its change (the restore
    // lock also guards the restore results, for example).
    vx::platform::CriticalSection& lock() const { return m_lock; }

private:
    mutable vx::platform::CriticalSection m_lock;
    std::vector<DeviceRecord*> m_items;
};

// The lists of the longer flows (commands, runs, uploads) that refer to records, each with its own lock.
struct DeviceLists final {
    DeviceRefList working;     // found set of a search; devices of the running command
    DeviceRefList configRun;   // devices of a configuration or device-setting run
    DeviceRefList transfer;    // devices of the running file upload or upgrade
    DeviceRefList timeSync;    // clock-setting wait list
    DeviceRefList restoreWait; // restore wait list; its lock also guards restore results
    DeviceRefList imageTest;   // records of the image test's own search

    // Drops every reference to the device table's records (before the table frees them).
    // The image-test list holds the image test's own records and is left alone.
    void forgetTableRecords();
};

} // namespace vx::access
