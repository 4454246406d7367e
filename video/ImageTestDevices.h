#pragma once
// The records of the image test's own search and their logins. A record is logged in through
// the access layer's login service (a direct login: no row texts, no reads but the version);
// its success asks for the version, and the version reply fills the record's current version
// while the image test runs. Outside the image test version replies belong to the access layer.
//
// The logins a cycle started and that have no outcome when the cycle hands over (or the test
// ends) are cancelled: their sessions are logged out, nothing refers to them any more.
//
// The device on screen has its version read afresh when it is shown (readShownVersion): a
// record of the first play list carries the version its list cell had, which is stale for a
// camera upgraded since. The reply goes to the record and to the given sink.

#include "access/DeviceList.h"
#include "access/LoginRequest.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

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
    vx::access::DeviceAccess& access() { return m_access; }

    // Starts the login of `device` (a record of the list) and returns at once; a success stores
    // the session in the record, marks it logged in and asks for its version.
    void logIn(const DevicePtr& device);
    // Cancels the logins that have no outcome yet.
    void cancelLogins();

    // Asks the camera of `device` for its version; the reply fills the record's current
    // version and is handed to `sink` (on an SDK thread). Replaces the device shown before;
    // a null device ends the watch. Once this returns, the previous sink is no longer called.
    using VersionSink = std::function<void(const std::string&)>;
    void readShownVersion(DevicePtr device, VersionSink sink);

private:
    // The version reply for the shown device; true when `handle` was its session.
    bool takeShownVersion(int handle, const std::string& version);

    bool active() const;

    vx::access::DeviceAccess& m_access;
    vx::access::DeviceList m_devices;
    // Held while the sink runs, so a replaced sink is never called afterwards.
    std::mutex m_shownLock;
    DevicePtr m_shown;        // m_shownLock
    VersionSink m_shownSink;  // m_shownLock
    std::mutex m_loginLock;
    std::vector<vx::access::LoginRequestPtr> m_logins; // guarded by m_loginLock
};

} // namespace vx::video
