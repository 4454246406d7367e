#pragma once
// IP_NET_DVR_ModifyIPCEx: the new address, mask, gateway and all-network state of one camera,
// named by serial number and MAC, sent as a datagram without login. The call waits (bounded)
// for the camera's answer, repeating the request a few times, so that 0 means the camera took
// the settings.

#include "sdk/netsdk/SearchRecord.h"
#include "sdk/netsdk/Transport.h"

namespace vx::netsdk {

// Nominal milliseconds.
constexpr uint32_t ModifyResendMs = 500;
constexpr int ModifyAttempts = 4;

// 0 when applied, otherwise a negative IP_NET_DVR_ERR_* code.
int ChangeCameraAddress(const Transport& transport, const SearchRecord& record);

} // namespace vx::netsdk
