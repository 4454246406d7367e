#pragma once
// The access layer's own handlers, registered on its routers when it is created: login
// outcomes (to the login service), the reads after a search login (version, cloud ID, OSD title), and the event
// thread's search-finished and version-done messages. Subsystems register theirs beside
// their own code; a subsystem's handler is tried before these and may claim the call.

#include "access/LoginRequest.h"

namespace vx::access {

class DeviceAccess;

// Status events of the SDK.
inline constexpr int EventLoginSucceeded = 4;
inline constexpr int EventLoginUnreachable = 2;
inline constexpr int EventLoginBadPassword = 5;
inline constexpr int EventLoginDenied = 31;
inline constexpr int EventTransferFinished = 14;
inline constexpr int EventTransferFailed = 15;
inline constexpr int LoginFailureEvents[] = {EventLoginUnreachable, EventLoginBadPassword, EventLoginDenied};

// Reply commands the access layer reads.
inline constexpr int CommandMediaConfig = 500;
inline constexpr int CommandVersion = 1012;
inline constexpr int CommandCloudId = 1026;

void RegisterAccessHandlers(DeviceAccess& access);

// What the SDK's callbacks do: split the reply code and dispatch. Tests call them directly.
void DispatchStatusEvent(DeviceAccess& access, int handle, int event);
void DispatchReply(DeviceAccess& access, int handle, int replyCode, const char* text);

// What a row's login does once its outcome is in the record (the login service's callback, on
// the thread that learned the outcome, no lock held). Logged in: "登录成功" and the version
// request after a search (20 ms later), the cloud ID request (then 100 ms), the OSD title
// request. Failed: "登录失败". A device in an upgrade stage: the event thread is told (2025).
void RowLoginSettled(DeviceAccess& access, const LoginRequestPtr& request);

} // namespace vx::access
