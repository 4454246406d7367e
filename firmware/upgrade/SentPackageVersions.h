#pragma once
// The version named by the package each device of the running upgrade was sent: recorded by
// the submit watcher when the package goes out, read when the camera is back from its restart.
// A device sent nothing (or a package naming no version) has an empty version.
//
// Thread: any; one lock guards the map.

#include "device/DeviceRecord.h"

#include <map>
#include <mutex>
#include <string>

namespace vx::upgrade {

class SentPackageVersions final {
public:
    void record(const DevicePtr& device, std::string version);
    std::string of(const DevicePtr& device) const;
    void clear();

private:
    mutable std::mutex m_lock;
    std::map<DevicePtr, std::string> m_versions;
};

} // namespace vx::upgrade
