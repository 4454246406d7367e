/*
 * Implements DeviceRefList, whose every member takes the list's lock, and the clearing of all
 * table-record lists at once.
 */
#include "access/DeviceRefList.h"

#include "device/DeviceRecord.h"

#include <algorithm>

namespace vx::access {

void DeviceRefList::append(DeviceRecord* device)
{
    std::lock_guard guard(m_lock);
    m_items.push_back(device);
}

// Only the first match is removed; append does not check for duplicates, so one record can appear
// more than once.
bool DeviceRefList::remove(DeviceRecord* device)
{
    std::lock_guard guard(m_lock);
    const auto it = std::find(m_items.begin(), m_items.end(), device);
    if (it == m_items.end())
        return false;
    m_items.erase(it);
    return true;
}

void DeviceRefList::clear()
{
    std::lock_guard guard(m_lock);
    m_items.clear();
}

size_t DeviceRefList::size() const
{
    std::lock_guard guard(m_lock);
    return m_items.size();
}

bool DeviceRefList::contains(const DeviceRecord* device) const
{
    std::lock_guard guard(m_lock);
    return std::find(m_items.begin(), m_items.end(), device) != m_items.end();
}

DeviceRecord* DeviceRefList::findByHandle(int handle) const
{
    // A handle of 0 or below never matches, so records without a session are never found.
    if (handle <= 0)
        return nullptr;
    std::lock_guard guard(m_lock);
    for (DeviceRecord* device : m_items)
        if (device && device->sessionHandle.load() == handle)
            return device;
    return nullptr;
}

std::vector<DeviceRecord*> DeviceRefList::snapshot() const
{
    std::lock_guard guard(m_lock);
    // A copy, so the caller can walk it without the lock; the pointers still belong to the device
    // table.
    return m_items;
}

// The image-test list is not cleared, because its records are not the table's.
void DeviceLists::forgetTableRecords()
{
    working.clear();
    configRun.clear();
    transfer.clear();
    timeSync.clear();
    restoreWait.clear();
}

} // namespace vx::access
