#pragma once
// The SDK's two callbacks: status events (login outcomes, file transfers) and replies (the
// cameras' answers to requests). They run on SDK threads, find the device by its session
// handle in the list that the event or reply concerns, write single fields of the record and
// pass follow-up work on as row updates or messages to the event thread. Events and replies
// for handles that no list knows are dropped.

#include "access/LoginQueue.h"

namespace vx::access {

class DeviceAccess;

// Status events of the SDK.
inline constexpr int EventLoginSucceeded = 4;
inline constexpr int EventLoginUnreachable = 2;
inline constexpr int EventLoginBadPassword = 5;
inline constexpr int EventLoginDenied = 31;
inline constexpr int EventTransferFinished = 14;
inline constexpr int EventTransferFailed = 15;

// Registered with the SDK; `user` is the DeviceAccess.
int OnStatusEvent(int handle, int event, long value, void* user);
int OnReply(int handle, int replyCode, const char* text, void* user);

int HandleStatusEvent(DeviceAccess& access, int handle, int event);
int HandleReply(DeviceAccess& access, int handle, int replyCode, const char* text);

// A login outcome (1 or -1) for a queued request; the caller holds the login-queue lock.
// Used by the status callback and by the login thread for an outcome that arrived before
// the request knew its handle.
void ApplyLoginOutcomeLocked(DeviceAccess& access, const LoginRequestPtr& request, int handle, int outcome);

} // namespace vx::access
