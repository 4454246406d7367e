#pragma once
// The configuration call: routes a command code to the one SDK call that carries it.

namespace vx::config {

enum class SdkRoute { None, GetConfig, SetConfig, SystemControl, HardwareConfig };

// The SDK call that carries `code`; None for a code outside the routing table.
SdkRoute RouteOf(int code);

// Sends `text` (zero-terminated; null counts as empty) with `code` on the session. Returns the
// SDK's result (0 when the camera was handed the request), or -1 with nothing sent for a code
// outside the routing table. GetConfig codes send no text; their answer arrives as a reply.
int ConfigCall(int handle, int code, const char* text);

} // namespace vx::config
