#pragma once
// The records of the image test's own search, and what their sessions report while the image
// test runs: a login success marks the record logged in and asks for its version, the version
// reply fills the record's current version, and login failures are ignored. Outside the image
// test these events and replies belong to the access layer.

#include "access/DeviceList.h"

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

private:
    bool active() const;

    vx::access::DeviceAccess& m_access;
    vx::access::DeviceList m_devices;
};

} // namespace vx::video
