#pragma once
// One simulated camera: its identity, network settings, credentials, clock, received
// documents and faults, and what it does with each request. No sockets here: the simulator
// feeds it decoded messages and carries out the actions it returns (replies, dropping the
// connection, going off the network for a reboot). Times are nominal milliseconds.

#include "camsim/Fleet.h"
#include "sdk/netsdk/wire/Datagram.h"
#include "sdk/netsdk/wire/Messages.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

namespace vx::camsim {

// A configuration or audio file the camera keeps (the last of each kind).
struct StoredFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// The CRC-32 of a file as zlib's crc32 computes it: 8 lower-case hex digits.
std::string Crc32Text(const std::vector<uint8_t>& bytes);

// The language and time zone of a camera as it leaves the factory (and after a restore).
inline constexpr const char* FactoryLanguage = "zh_cn";
inline constexpr int FactoryTimeZone = 1200;

// One firmware package the camera received, and what it made of it.
struct UpgradeRecord {
    std::string name;
    uint32_t size = 0;
    bool accepted = false;
    bool answered = false; // reply 1009 sent
    std::string version;   // the package's version (accepted packages)
    std::string reason;    // why it was refused
    std::string checksum;  // CRC-32 of an image sent over ONVIF (the bytes are not kept); empty otherwise
};

// Network settings that take effect with the next reboot.
struct PendingNetwork {
    std::string ip, mask, gateway;
    std::optional<bool> allNetEnabled;
    std::optional<bool> dhcp;
};

struct ReceivedDocument {
    int32_t code = 0;
    vx::netsdk::wire::CallKind call = vx::netsdk::wire::CallKind::GetConfig;
    std::string text;
    bool accepted = false;
    bool answered = false;
    std::string reason; // why it was refused
};

// What tests read about a camera.
struct CameraSnapshot {
    CameraSpec state;             // current identity, network, password, title, faults
    bool online = true;           // false while rebooting or taken off the network
    int reboots = 0;
    int simpleRestores = 0;
    int fullRestores = 0;
    int addressChanges = 0;
    int loginsAccepted = 0;
    int loginsRefused = 0;
    std::string clock;            // "YYYYMMDD hh:mm:ss"
    int timeZone = 0;             // minutes from GMT-12:00 as last set
    std::string language;
    std::string productName;
    std::vector<ReceivedDocument> documents; // in order of arrival
    std::optional<StoredFile> configFile;
    std::optional<StoredFile> audioFile;
    std::vector<UpgradeRecord> upgrades;     // in order of arrival
    std::optional<PendingNetwork> pendingNetwork;
    std::string onvifClock;       // UTC as the ONVIF face shows it, "YYYY-MM-DDThh:mm:ssZ"
    int onvifCallsAuthorized = 0; // calls with a valid UsernameToken
    int onvifCallsRefused = 0;    // calls faulted NotAuthorized
    std::string onvifAddress;     // where the device service listens (set by the simulator)
    std::string onvifStreamBase;  // "rtsp://HOST:PORT/SERIAL": + "/main" or "/sub" (set by the simulator)
    int rtspSessions = 0;         // RTSP sessions playing (set by the simulator)
};

struct CameraAction {
    std::vector<vx::netsdk::wire::Reply> replies;
    bool reboot = false; // go off the network now
};

// Kept per camera; the oldest documents are dropped beyond it.
constexpr size_t MaxKeptDocuments = 4096;
// A full restore reboots the camera by itself after this long unless the tool reboots it first.
constexpr uint32_t RestoreSelfRebootMs = 1000;
// A camera without traffic on a session for this long closes it.
constexpr uint32_t CameraIdleTimeoutMs = 60000;
// After accepting a firmware package the camera restarts this much later.
constexpr uint32_t UpgradeRestartDelayMs = 1000;

class VirtualCamera final {
public:
    explicit VirtualCamera(CameraSpec spec);

    const CameraSpec& state() const { return m_state; }
    vx::netsdk::wire::DeviceDescription describe() const;
    bool onAdapter(const std::string& adapterName, const std::string& firstAdapterName) const;
    bool online() const { return !m_rebooting && !m_unplugged; }
    bool rebooting() const { return m_rebooting; }
    // The control channel's offline/online: the camera leaves the network (no answer to a
    // search, no connection) until it is brought back; a reboot that ends meanwhile keeps it off.
    void setUnplugged(bool unplugged) { m_unplugged = unplugged; }
    bool matches(uint32_t ip, uint16_t port) const;

    vx::netsdk::wire::LoginStatus checkLogin(const vx::netsdk::wire::LoginRequest& request,
                                             const vx::netsdk::wire::Nonce& serverNonce);
    CameraAction handle(const vx::netsdk::wire::Request& request, uint32_t now);
    vx::netsdk::wire::ModifyStatus modify(const vx::netsdk::wire::Modify& request);

    void startReboot(uint32_t now);
    // True when a reboot ended now (the camera is back, with pending network settings applied).
    bool finishRebootIfDue(uint32_t now);
    // True when a full restore's own reboot is due now.
    bool selfRebootDue(uint32_t now);

    // Keeps an uploaded file (not with the ignore-writes fault: the upload was confirmed, the
    // camera keeps what it had).
    void storeFile(bool audio, StoredFile file);
    // Records the verdict on a package and, when it was accepted, schedules the restart into
    // the new firmware. Returns the reply 1009 to send, if the camera answers at all.
    std::optional<vx::netsdk::wire::Reply> judgeUpgrade(UpgradeRecord record, uint32_t now);
    // The verdict on the last image or package, as recorded (faults applied); null before any.
    const UpgradeRecord* lastUpgrade() const { return m_upgrades.empty() ? nullptr : &m_upgrades.back(); }
    // True when the restart after an accepted upgrade is due now.
    bool upgradeRestartDue(uint32_t now);
    // True while a reboot runs or a self-reboot or an upgrade restart waits.
    bool timerPending() const;
    // Civil seconds of the camera's clock.
    int64_t clockSeconds(uint32_t now) const;
    // The camera's clock as "YYYYMMDD hh:mm:ss".
    std::string clockText(uint32_t now) const;

    // ---- the ONVIF face (OnvifDeviceService.cpp) ----
    // The camera's clock in UTC seconds as ONVIF shows it: its clock less its zone, plus the
    // onvif-clock fault.
    int64_t onvifUtcSeconds(uint32_t now) const;
    // Sets the clock so that it shows this UTC time (ignored with ignore-writes).
    void setOnvifUtc(int64_t utcSeconds, uint32_t now);
    // Manual IPv4 settings (or DHCP) for the next reboot. False when the address or prefix is
    // not usable; true (and nothing changed) with ignore-writes.
    bool setPendingInterface(const std::string& ip, int prefixLength, bool dhcp);
    // The default gateway, at once (and in the pending settings). False when not an address.
    bool setDefaultGateway(const std::string& gateway);
    // Soft: factory settings but the network and the users stay; hard: everything, the
    // factory address with the next reboot. Either way the camera reboots by itself
    // RestoreSelfRebootMs later, as after the SDK's full restore.
    void factoryDefault(bool hard, uint32_t now);
    void noteOnvifCall(bool authorized) { ++(authorized ? m_onvifCallsAuthorized : m_onvifCallsRefused); }
    // The media service's settings, the overlay title, the account's password and the time
    // zone (CameraOnvifSettings.cpp): each is answered as taken but changes nothing with
    // ignore-writes.
    void setOnvifSettings(const OnvifSettings& settings);
    void setTitle(const std::string& gbk);
    void setPassword(const std::string& gbk);
    // Moves the zone to `eastMinutes` east of UTC: the UTC clock stays, the local one moves; the
    // TZ text is kept as it was given.
    void setOnvifTimeZone(const std::string& tz, int eastMinutes, uint32_t now);
    int zoneEastMinutes() const { return m_timeZone - 720; }

    void setFaults(const Faults& faults) { m_state.faults = faults; }
    void setRebootMs(uint32_t ms) { m_state.rebootMs = ms; }
    CameraSnapshot snapshot(uint32_t now) const;

private:
    vx::netsdk::wire::Reply informationReply(int code);
    // The document with which a GetDVRConfig request of `code` is answered: the camera's
    // current settings of that kind; none for a code without such a document
    // (CameraStateDocuments.cpp).
    std::optional<std::string> stateDocument(int code, uint32_t now) const;
    // The answer to a read code (CameraReadBack.cpp): true with the document, false with the
    // reason of the refusal.
    bool readDocument(int code, std::string& text, std::string& reason) const;
    // Writes the camera's live state into the attributes of a section document that hold it and
    // leaves out what is never read back (passwords).
    void writeLiveState(int code, TiXmlElement& root) const;
    // The normalise fault: the attributes it names take its values in the document as stored.
    void normalise(TiXmlElement& root) const;
    // Keeps an accepted configuration document for its section read.
    void storeSection(int code, const TiXmlElement& root);
    // The all-network state the camera reports: the one waiting for the reboot, if any.
    bool allNetShown() const;
    void applyAccepted(int code, const TiXmlDocument& document, uint32_t now);
    void restoreFactory(bool includingNetwork);
    void setClock(const std::string& time, uint32_t now);
    void remember(ReceivedDocument document);

    const CameraSpec m_factory;
    CameraSpec m_state;
    std::optional<PendingNetwork> m_pendingNetwork;
    bool m_rebooting = false;
    bool m_unplugged = false;
    uint32_t m_rebootUntil = 0;
    bool m_selfRebootPending = false;
    uint32_t m_selfRebootAt = 0;
    int64_t m_clockBase = 0; // seconds of the civil time at m_clockTick
    uint32_t m_clockTick = 0;
    int m_timeZone = FactoryTimeZone;
    std::string m_language = FactoryLanguage;
    std::string m_productName;
    int m_reboots = 0, m_simpleRestores = 0, m_fullRestores = 0, m_addressChanges = 0;
    int m_loginsAccepted = 0, m_loginsRefused = 0;
    int m_onvifCallsAuthorized = 0, m_onvifCallsRefused = 0;
    // Queues: dropping the oldest entry costs the same whatever the length, so a client that
    // floods a camera with requests costs the simulator's loop the same for each one (a vector
    // moved every kept entry per request and stalled the other clients behind it).
    std::deque<ReceivedDocument> m_documents;
    // The last accepted document of each section, by its read code (ReadCodes.h), as stored
    // (compact text, after the normalise fault). A restore forgets them.
    std::map<int, std::string> m_sections;
    std::optional<StoredFile> m_configFile;
    std::optional<StoredFile> m_audioFile;
    std::deque<UpgradeRecord> m_upgrades;
    std::optional<std::string> m_pendingFirmware; // applied by the next restart
    bool m_upgradeRestartPending = false;
    uint32_t m_upgradeRestartAt = 0;
};

} // namespace vx::camsim
