#pragma once
// The ONVIF device service of one camera: each call, with its credentials checked, applied to
// the camera's state and answered. No sockets here (OnvifHttpServer carries the calls).

#include "camsim/OnvifCredentials.h"
#include "camsim/OnvifSoap.h"
#include "camsim/VirtualCamera.h"

#include <string>
#include <string_view>

namespace vx::camsim {

// What the camera tells about itself (service addresses are loopback URLs of the simulator,
// while its own network settings are its simulated fleet address).
struct OnvifEndpoints {
    std::string deviceUrl; // XAddr of the device service
    std::string uploadUrl; // where an image goes after StartFirmwareUpgrade
    std::string mediaUrl;   // XAddr of the media service (ver10)
    std::string media2Url;  // XAddr of the media2 service (ver20)
    std::string streamBase; // "rtsp://HOST:PORT/SERIAL": a profile's stream adds "/main" or "/sub"
};

struct OnvifReply {
    int httpStatus = 200;
    std::string content;         // the Body's content: a response element or an env:Fault
    bool reboot = false;         // the camera leaves for its reboot once this is sent
    bool armUpload = false;      // the upload URL takes one image now
    bool timersStarted = false;  // a restore or restart was scheduled
};

// The calls a client may make without credentials (it needs the clock to build its token).
bool IsOpenAction(std::string_view action);

OnvifReply AnswerDeviceCall(VirtualCamera& camera, NonceLedger& nonces, const SoapMessage& request,
                            const OnvifEndpoints& endpoints, uint32_t now);

// The image check of an upload: a file whose first line is "ONVIF-TEST-FIRMWARE VERSION" is
// taken; the version, or the reason of the refusal.
bool JudgeOnvifImage(std::string_view firstLine, std::string& version, std::string& reason);

} // namespace vx::camsim
