/*
 * Holds the image test's own search records and drives their logins and version reads. The
 * constructor installs a version-reply handler that fills the record found by its session handle
 * and also feeds the shown-device watch. logIn records each pending request in m_logins until its
 * completion callback removes it, and a successful login asks for the version. readShownVersion
 * sets m_shown and its sink under m_shownLock, and takeShownVersion reads them when a reply
 * arrives.
 */
#include "video/ImageTestDevices.h"

#include "access/AccessHandlers.h"
#include "access/DeviceAccess.h"
#include "sdk/netsdk/NetSdk.h"

#include <algorithm>

namespace vx::video {
namespace {

void AskVersion(int handle) { IP_NET_DVR_SystemControl(handle, vx::access::CommandVersion, 0, "RESPONSE_PARAM"); }

} // namespace

ImageTestDevices::ImageTestDevices(vx::access::DeviceAccess& access) : m_access(access)
{
    // Returns false outside the image test, which leaves the reply to the access layer; a refused
    // or unparsable reply is still consumed.
    access.replies().add(vx::access::CommandVersion,
                         [this](int handle, const vx::access::ReplyCommand& reply, const char* text) {
                             if (!active())
                                 return false;
                             if (reply.refused)
                                 return true;
                             const vx::access::VersionReply version = vx::access::ParseVersionReply(text);
                             if (!version.version)
                                 return true;
                             {
                                 // The list lock is released before takeShownVersion takes
                                 // m_shownLock, so this handler never holds both locks at once.
                                 std::lock_guard guard(m_devices.lock());
                                 if (const DevicePtr device = m_devices.findByHandleLocked(handle))
                                     SetRecordText(*device, device->currentVersion, *version.version);
                             }
                             takeShownVersion(handle, *version.version);
                             return true;
                         });
}

void ImageTestDevices::logIn(const DevicePtr& device)
{
    // Runs when a request settles: it drops the request from the pending list and, on success,
    // asks the new session for its version.
    const auto done = [this](const vx::access::LoginRequestPtr& request) {
        {
            std::lock_guard guard(m_loginLock);
            m_logins.erase(std::remove(m_logins.begin(), m_logins.end(), request), m_logins.end());
        }
        if (request->outcome.load() == vx::access::LoginRequest::LoggedIn)
            AskVersion(request->handle.load());
    };
    // Registered under the lock before the outcome can settle, so `done` always finds it.
    std::lock_guard guard(m_loginLock);
    // A null request means no login started, and nothing is recorded for it.
    if (vx::access::LoginRequestPtr request = m_access.logins().login(device, vx::access::LoginKind::Direct,
                                                                       vx::access::LoginRequest::NormalTimeoutMs, done))
        m_logins.push_back(std::move(request));
}

void ImageTestDevices::cancelLogins()
{
    // The pending list is copied out so that cancel runs without m_loginLock held, since `done`
    // takes that same lock.
    std::vector<vx::access::LoginRequestPtr> pending;
    {
        std::lock_guard guard(m_loginLock);
        pending = m_logins;
    }
    for (const vx::access::LoginRequestPtr& request : pending)
        m_access.logins().cancel(request);
}

void ImageTestDevices::readShownVersion(DevicePtr device, VersionSink sink)
{
    int handle = 0;
    {
        std::lock_guard guard(m_shownLock);
        m_shown = std::move(device);
        // A null device also clears the sink, which ends the watch.
        m_shownSink = m_shown ? std::move(sink) : VersionSink{};
        // A device with no session gives handle 0, and then no version is asked for.
        handle = m_shown ? m_shown->sessionHandle.load() : 0;
    }
    // Asked after the watch is set, so the reply cannot come before it.
    if (handle > 0)
        AskVersion(handle);
}

bool ImageTestDevices::takeShownVersion(int handle, const std::string& version)
{
    std::lock_guard guard(m_shownLock);
    // A reply for any other session, such as that of a device shown earlier, is ignored.
    if (!m_shown || handle <= 0 || m_shown->sessionHandle.load() != handle)
        return false;
    SetRecordText(*m_shown, m_shown->currentVersion, version);
    // The sink runs under m_shownLock, so readShownVersion waits for a sink call already in
    // progress before it replaces the sink.
    if (m_shownSink)
        m_shownSink(version);
    return true;
}

bool ImageTestDevices::active() const { return m_access.state().imageTestMode.load() != 0; }

} // namespace vx::video
