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
    access.statusEvents().add(vx::access::EventLoginSucceeded, [this](int handle) {
        if (!active())
            return false;
        {
            std::lock_guard guard(m_devices.lock());
            const DevicePtr device = m_devices.findByHandleLocked(handle);
            if (!device) {
                if (m_earlySuccesses.size() >= EarlySuccessLimit)
                    m_earlySuccesses.pop_front();
                m_earlySuccesses.push_back(handle);
                return true;
            }
            device->loginState.store(LoginState::LoggedIn);
        }
        AskVersion(handle);
        return true;
    });
    for (const int event : vx::access::LoginFailureEvents)
        access.statusEvents().add(event, [this](int) { return active(); });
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
                                 std::lock_guard guard(m_devices.lock());
                                 if (const DevicePtr device = m_devices.findByHandleLocked(handle))
                                     SetRecordText(*device, device->currentVersion, *version.version);
                             }
                             takeShownVersion(handle, *version.version);
                             return true;
                         });
}

void ImageTestDevices::storeSession(const DevicePtr& device, int handle)
{
    bool earlySuccess = false;
    {
        std::lock_guard guard(m_devices.lock());
        device->sessionHandle.store(handle);
        const auto early = std::find(m_earlySuccesses.begin(), m_earlySuccesses.end(), handle);
        if (handle > 0 && early != m_earlySuccesses.end()) {
            m_earlySuccesses.erase(early);
            device->loginState.store(LoginState::LoggedIn);
            earlySuccess = true;
        }
    }
    if (earlySuccess)
        AskVersion(handle);
}

void ImageTestDevices::readShownVersion(DevicePtr device, VersionSink sink)
{
    int handle = 0;
    {
        std::lock_guard guard(m_shownLock);
        m_shown = std::move(device);
        m_shownSink = m_shown ? std::move(sink) : VersionSink{};
        handle = m_shown ? m_shown->sessionHandle.load() : 0;
    }
    // Asked after the watch is set, so the reply cannot come before it.
    if (handle > 0)
        AskVersion(handle);
}

bool ImageTestDevices::takeShownVersion(int handle, const std::string& version)
{
    std::lock_guard guard(m_shownLock);
    if (!m_shown || handle <= 0 || m_shown->sessionHandle.load() != handle)
        return false;
    SetRecordText(*m_shown, m_shown->currentVersion, version);
    if (m_shownSink)
        m_shownSink(version);
    return true;
}

bool ImageTestDevices::active() const { return m_access.state().imageTestMode.load() != 0; }

} // namespace vx::video
