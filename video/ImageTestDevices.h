#pragma once
// The records of the image test's own search, and what their sessions report while the image
// test runs: a login success marks the record logged in and asks for its version, the version
// reply fills the record's current version, and login failures are ignored. Outside the image
// test these events and replies belong to the access layer.
//
// The SDK may report a login's success before IP_NET_DVR_Login has returned its handle to the
// search thread. Such a success is remembered (a few at most) and applied when the search
// thread stores the handle (storeSession), so no camera loses its login to that race.

#include "access/DeviceList.h"

#include <deque>

namespace vx::access {
class DeviceAccess;
}

namespace vx::video {

class ImageTestDevices final {
public:
    explicit ImageTestDevices(vx::access::DeviceAccess& access);
    ImageTestDevices(const ImageTestDevices&) = delete;
    ImageTestDevices& operator=(const ImageTestDevices&) = delete;

    vx::access::DeviceList& devices() { return m_devices; }

    // Stores the handle of a login of `device` (a record of the list); a success already
    // reported for it is applied now.
    void storeSession(const DevicePtr& device, int handle);

private:
    static constexpr size_t EarlySuccessLimit = 64;

    bool active() const;

    vx::access::DeviceAccess& m_access;
    vx::access::DeviceList m_devices;
    std::deque<int> m_earlySuccesses; // guarded by the list lock
};

} // namespace vx::video
