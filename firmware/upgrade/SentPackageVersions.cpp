/*
 * A mutex-guarded map from device to the version its package named; of returns an empty string for
 * a device never recorded.
 */
#include "firmware/upgrade/SentPackageVersions.h"

#include <utility>

namespace vx::upgrade {

void SentPackageVersions::record(const DevicePtr& device, std::string version)
{
    std::lock_guard guard(m_lock);
    // operator[] replaces any earlier record for the same device.
    m_versions[device] = std::move(version);
}

std::string SentPackageVersions::of(const DevicePtr& device) const
{
    std::lock_guard guard(m_lock);
    const auto found = m_versions.find(device);
    return found == m_versions.end() ? std::string() : found->second;
}

void SentPackageVersions::clear()
{
    // Declared before the guard, so the swapped-out entries are destroyed after the lock is
    // released.
    std::map<DevicePtr, std::string> dropped;
    std::lock_guard guard(m_lock);
    dropped.swap(m_versions);
}

} // namespace vx::upgrade
