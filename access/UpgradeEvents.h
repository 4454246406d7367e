#pragma once
// The event thread's hand-over to the firmware upgrade. The upgrade installs its handler on
// DeviceAccess; without one, upgrade messages are dropped and their requests freed.
// Every method runs on the event thread, one message at a time.

#include "access/LoginQueue.h"
#include "access/VersionQueue.h"
#include "platform/MessageThread.h"

namespace vx::access {

class UpgradeEvents {
public:
    virtual ~UpgradeEvents() = default;
    // 2025: the login of a device in stage 1 to 3 has ended (outcome or timeout).
    virtual void onLoginFinished(const LoginRequestPtr& request) = 0;
    // 2027 of kind 2 or 3, answered; the device's status text already holds the version.
    virtual void onVersionAnswered(const VersionRequestPtr& request) = 0;
    // 2027 not answered, for a device in stage 2 or 3 (before "获取版本号失败" is shown).
    virtual void onVersionTimedOut(const VersionRequestPtr& request) = 0;
    // 2030, 2034, 2035, 2036, 2037 and 2127, as posted.
    virtual void onUpgradeMessage(const vx::platform::ThreadMessage& message) = 0;
};

} // namespace vx::access
