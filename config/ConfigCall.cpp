/*
 * Maps an integer command code to one of four SDK calls through a table of inclusive code ranges,
 * then sends the text through that call. RouteOf scans the table in order and returns the route of
 * the first range that holds the code. ConfigCall switches on that route.
 */
#include "config/ConfigCall.h"

#include "sdk/netsdk/NetSdk.h"

#include <cstring>

namespace vx::config {
namespace {

struct CodeRange {
    int first;
    int last;
    SdkRoute route;
};

// No two ranges overlap, so the order of the scan never changes a result. For example, 313 falls
// in {312, 314} and routes to GetConfig, while 315 matches no range and gives None.
constexpr CodeRange kRoutes[] = {
    {201, 206, SdkRoute::GetConfig},      {300, 300, SdkRoute::GetConfig},      {306, 306, SdkRoute::GetConfig},
    {312, 314, SdkRoute::GetConfig},      {316, 316, SdkRoute::GetConfig},      {400, 400, SdkRoute::GetConfig},
    {500, 502, SdkRoute::GetConfig},      {600, 600, SdkRoute::GetConfig},      {650, 650, SdkRoute::GetConfig},
    {700, 700, SdkRoute::GetConfig},      {800, 800, SdkRoute::GetConfig},

    {222, 228, SdkRoute::SetConfig},      {325, 326, SdkRoute::SetConfig},      {330, 336, SdkRoute::SetConfig},
    {421, 422, SdkRoute::SetConfig},      {522, 527, SdkRoute::SetConfig},      {529, 529, SdkRoute::SetConfig},
    {555, 555, SdkRoute::SetConfig},      {620, 620, SdkRoute::SetConfig},      {670, 670, SdkRoute::SetConfig},
    {720, 720, SdkRoute::SetConfig},      {822, 822, SdkRoute::SetConfig},      {824, 826, SdkRoute::SetConfig},

    {1002, 1003, SdkRoute::SystemControl}, {1005, 1005, SdkRoute::SystemControl}, {1007, 1007, SdkRoute::SystemControl},
    {1012, 1012, SdkRoute::SystemControl}, {1014, 1014, SdkRoute::SystemControl}, {1017, 1021, SdkRoute::SystemControl},
    {1024, 1027, SdkRoute::SystemControl}, {1030, 1031, SdkRoute::SystemControl}, {1046, 1046, SdkRoute::SystemControl},
    {1048, 1048, SdkRoute::SystemControl}, {1050, 1051, SdkRoute::SystemControl}, {1099, 1099, SdkRoute::SystemControl},

    {1200, 1201, SdkRoute::HardwareConfig},
};

} // namespace

SdkRoute RouteOf(int code)
{
    for (const CodeRange& range : kRoutes)
        if (code >= range.first && code <= range.last)
            return range.route;
    return SdkRoute::None;
}

int ConfigCall(int handle, int code, const char* text)
{
    // Null becomes the empty string, so the set, control and hardware calls always get a
    // zero-terminated pointer.
    const char* sent = text ? text : "";
    switch (RouteOf(code)) {
    case SdkRoute::GetConfig:
        // A get sends no text and no buffer: the code alone makes the request.
        return IP_NET_DVR_GetDVRConfig(handle, code, 0, nullptr, 0, nullptr);
    case SdkRoute::SetConfig:
        // The length counts the terminating zero, so a 10-byte document is passed with length 11.
        return IP_NET_DVR_SetDVRConfig(handle, code, 0, sent, static_cast<int>(std::strlen(sent) + 1));
    case SdkRoute::SystemControl:
        return IP_NET_DVR_SystemControl(handle, code, 0, sent);
    case SdkRoute::HardwareConfig:
        return IP_NET_DVR_SystemHWConfig(handle, code, 0, sent);
    case SdkRoute::None:
        break;
    }
    // Reached only for None, with nothing handed to the SDK.
    return -1;
}

} // namespace vx::config
