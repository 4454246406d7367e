#pragma once
// The records of the image test's own search, and what their sessions report while the image
// test runs: a login success marks the record logged in and asks for its version, the version
// reply fills the record's current version, and login failures are ignored. Outside the image
// test these events and replies belong to the access layer.
//
// The SDK may report a login's success before IP_NET_DVR_Login has returned its handle to the
// search thread. Such a success is remembered (a few at most) and applied when the search
// thread stores the handle (storeSession), so no camera loses its login to that race.
//
// The device on screen has its version read afresh when it is shown (readShownVersion): a
// record of the first play list carries the version its list cell had, which is stale for a
// camera upgraded since. The reply goes to the record and to the given sink.

#include "access/DeviceList.h"

#include <deque>
#include <functional>
#include <mutex>
#include <string>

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

    // Asks the camera of `device` for its version; the reply fills the record's current
    // version and is handed to `sink` (on an SDK thread). Replaces the device shown before;
    // a null device ends the watch. Once this returns, the previous sink is no longer called.
    using VersionSink = std::function<void(const std::string&)>;
    void readShownVersion(DevicePtr device, VersionSink sink);

private:
    // The version reply for the shown device; true when `handle` was its session.
    bool takeShownVersion(int handle, const std::string& version);

    static constexpr size_t EarlySuccessLimit = 64;

    bool active() const;

    vx::access::DeviceAccess& m_access;
    vx::access::DeviceList m_devices;
    std::deque<int> m_earlySuccesses; // guarded by the list lock
    // Held while the sink runs, so a replaced sink is never called afterwards.
    std::mutex m_shownLock;
    DevicePtr m_shown;        // m_shownLock
    VersionSink m_shownSink;  // m_shownLock
};

} // namespace vx::video
