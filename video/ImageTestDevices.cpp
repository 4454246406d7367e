#include "video/ImageTestDevices.h"

#include "access/AccessHandlers.h"
#include "access/DeviceAccess.h"
#include "sdk/netsdk/NetSdk.h"

namespace vx::video {

ImageTestDevices::ImageTestDevices(vx::access::DeviceAccess& access) : m_access(access)
{
    access.statusEvents().add(vx::access::EventLoginSucceeded, [this](int handle) {
        if (!active())
            return false;
        std::lock_guard guard(m_devices.lock());
        if (const DevicePtr device = m_devices.findByHandleLocked(handle)) {
            device->loginState.store(LoginState::LoggedIn);
            IP_NET_DVR_SystemControl(handle, vx::access::CommandVersion, 0, "RESPONSE_PARAM");
        }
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
                             std::lock_guard guard(m_devices.lock());
                             const DevicePtr device = m_devices.findByHandleLocked(handle);
                             if (device && version.version)
                                 SetRecordText(*device, device->currentVersion, *version.version);
                             return true;
                         });
}

bool ImageTestDevices::active() const { return m_access.state().imageTestMode.load() != 0; }

} // namespace vx::video
