#pragma once
// A fleet: the virtual PC (its adapters and local host address) and the cameras the simulator
// hosts, with each camera's identity, network settings, firmware, credentials, behaviours and
// faults. Read from a fleet file (docs/camsim.md) or built by tests. Texts are kept in GBK.

#include "camsim/OnvifSettings.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vx::camsim {

// The normalise fault: the camera stores `attribute` of every element of a document with root
// `root` as `value`, whatever it was sent (texts in GBK).
struct Normalisation {
    std::string root;
    std::string attribute;
    std::string value;

    bool operator==(const Normalisation&) const = default;
};

struct Faults {
    bool refuseLogin = false;   // every login is denied
    bool silentLogin = false;   // a login request is never answered
    std::set<int> silentCodes;  // requests with these codes are never answered
    std::set<int> refuseCodes;  // requests with these codes are refused
    bool dropOnRequest = false; // any request closes the connection instead of an answer
    uint32_t delayMs = 0;       // every frame to the SDK leaves this much later (nominal ms)
    bool answerTwice = false;   // every reply is sent twice
    bool refuseUpload = false;  // every file upload (and firmware package) is refused at its start
    bool failUpload = false;    // an upload breaks off half-way (the camera reports it failed)
    bool stallUpload = false;   // an upload stops half-way: nothing more is taken or confirmed
    bool noProgress = false;    // an upload is taken silently: no progress, no end reported
    bool oldVersion = false;    // after an accepted upgrade the camera comes back with its old firmware
    bool streamNoBlocks = false; // a stream sends its header and then nothing
    bool refuseAddress = false; // every address change is refused (invalid values)
    bool keepAddress = false;   // an address change is answered as taken, but nothing changes
    bool ignoreWrites = false;  // every change is answered as taken, but the camera keeps its state
    bool silentReboot = false;  // while rebooting, a new connection waits unanswered until it is back
    std::string wrongVersion;   // after an accepted upgrade the camera reports this version (empty: none)
    std::vector<Normalisation> normalise; // attributes the camera stores as it likes, in order
    // The ONVIF face (docs/camsim.md, "ONVIF"):
    bool onvifUnauthorized = false;      // every call that needs credentials faults NotAuthorized
    bool onvifSilent = false;            // connections are taken and never answered
    std::set<std::string> onvifFaultActions; // these actions are answered with a SOAP fault
    bool onvifHugeReply = false;         // every reply body is OnvifHugeReplyBytes long
    bool onvifDeepReply = false;         // every reply nests OnvifDeepReplyDepth elements
    bool onvifForeignXAddr = false;      // the service addresses it gives lie outside loopback
    int32_t onvifClockOffsetS = 0;       // the clock the ONVIF face shows and checks is off by this
    // The RTSP streams (docs/camsim.md, "RTSP streams"):
    bool rtspRefuse = false;             // DESCRIBE is answered 403
    bool rtspStall = false;              // a stream stops sending after its first RtspStallAfterMs
    bool rtspBadSdp = false;             // DESCRIBE gives an SDP without a usable track

    bool operator==(const Faults&) const = default;
};

struct AdapterSpec {
    std::string name;
    std::string description; // GBK
    std::vector<std::pair<std::string, std::string>> addresses; // ip, mask
    std::vector<std::string> gateways;
};

struct CameraSpec {
    std::string serial;
    std::string type = "IPC";
    std::string mac;
    std::string ip;
    std::string mask = "255.255.255.0";
    std::string gateway;
    uint16_t port = 8000;
    std::string factoryIp = "192.168.1.123";
    std::string factoryMask = "255.255.255.0";
    std::string factoryGateway = "192.168.1.1";
    bool allNetSupported = false;
    bool allNetEnabled = false;
    std::string cloudId;         // announced in the search answer; empty: asked after login
    std::string cloudIdAnswer;   // ID given by the 1026 request (default: cloudId)
    std::string firmwareVersion = "V5.6.2.20240110";
    std::string firmwareIdentify = "HI3516EV300";
    std::string title;           // OSD title, GBK
    std::string user = "admin";
    std::string password = "739105";
    std::vector<std::string> adapters; // adapter names; empty: the first adapter
    uint32_t rebootMs = 20000;          // off the network while rebooting (nominal ms)
    uint32_t appearMs = 0;              // off the network this long after the simulator started (nominal ms)
    int32_t playValue = 0;
    // Which faces the camera shows: the SDK's protocol (search, logins) and ONVIF (WS-Discovery
    // and the device service over HTTP). A camera without the SDK face is invisible to the SDK.
    bool speaksSdk = true;
    bool speaksOnvif = false;
    bool dhcp = false; // state only: set through ONVIF, reset by a full restore
    // The ONVIF face's streams, overlays, NTP and time zone (fleet keys main-stream, sub-stream).
    OnvifSettings onvif = DefaultOnvifSettings();
    Faults faults;
};

struct FleetSpec {
    std::string localHost;
    std::vector<AdapterSpec> adapters;
    std::vector<CameraSpec> cameras;
};

// Parses fleet text (UTF-8). On failure, error names the line and the problem.
bool ParseFleet(std::string_view text, FleetSpec& fleet, std::string& error);
bool LoadFleetFile(const std::string& path, FleetSpec& fleet, std::string& error);
// The fleet that ships as camsim/fleets/default.fleet (compiled in).
FleetSpec DefaultFleet();
// Parses a fault list such as "refuse-login, silent-code:1012, delay:300".
bool ParseFaults(std::string_view text, Faults& faults);
std::string FormatFaults(const Faults& faults);

} // namespace vx::camsim
