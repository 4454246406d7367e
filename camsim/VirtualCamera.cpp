/*
 * Implements the camera's behaviour. handle sorts each request by its code into a refusal, a
 * read-back, a state document, an information answer or a validated write, records it and returns
 * the replies. modify and the ONVIF setters change settings directly. New network settings,
 * firmware versions and restarts wait in pending fields that the timer checks apply; those checks
 * compare wrapping millisecond ticks by signed difference. The clock is held as civil seconds at a
 * base tick and advances with the tick count.
 */
#include "camsim/VirtualCamera.h"

#include "camsim/CompactXml.h"
#include "camsim/ConfigValidator.h"
#include "camsim/ReadCodes.h"
#include "camsim/TextCodec.h"
#include "platform/Clock.h"
#include "platform/NetGuard.h"

#include <tinyxml.h>
#include <zlib.h>

#include <cstdio>
#include <ctime>

namespace vx::camsim {

namespace wire = vx::netsdk::wire;

namespace {

// The reply to a write: Result is 0 when accepted and -1 otherwise, with a Reason attribute only
// when one is given.
std::string resultDocument(int code, bool accepted, const std::string& reason)
{
    TiXmlElement root("RESPONSE_PARAM");
    root.SetAttribute("Code", code);
    root.SetAttribute("Result", accepted ? 0 : -1);
    if (!reason.empty())
        root.SetAttribute("Reason", reason.c_str());
    return PrintCompact(root);
}

// True only for leading ones followed by zeros. Example: 0xFFFFFF00 inverts to 0xFF, and 0xFF &
// 0x100 is 0, so it is true. 0xFF00FF00 leaves 0x00FF0000 in the AND, so it is false. 0 is
// refused; 0xFFFFFFFF passes.
bool contiguousMask(uint32_t mask)
{
    const uint32_t inverted = ~mask;
    return mask != 0 && (inverted & (inverted + 1)) == 0;
}

// timegm reads the fields as UTC, so the result is the wall time counted as if it were UTC.
// clockText prints on the same scale with gmtime_r.
int64_t civilSeconds(int y, int mo, int d, int h, int mi, int s)
{
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return static_cast<int64_t>(timegm(&t));
}

// Seconds east of UTC of a time zone given as minutes from GMT-12:00 (1200: GMT+08:00).
int64_t zoneOffsetSeconds(int timeZone) { return (static_cast<int64_t>(timeZone) - 720) * 60; }

// The host's local wall time on that same as-if-UTC scale: the UTC seconds plus the zone offset in
// tm_gmtoff.
int64_t localCivilNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<int64_t>(now) + local.tm_gmtoff;
}

} // namespace

std::string Crc32Text(const std::vector<uint8_t>& bytes)
{
    char text[16];
    // crc32 starts from 0, and %08x keeps leading zeros, so the text always has 8 digits.
    std::snprintf(text, sizeof text, "%08x",
                  static_cast<unsigned>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size()))));
    return text;
}

// m_factory is declared before m_state, so it copies spec before m_state moves from it.
VirtualCamera::VirtualCamera(CameraSpec spec)
    : m_factory(spec), m_state(std::move(spec)), m_clockBase(localCivilNow()),
      m_clockTick(vx::platform::GetTickCount())
{
    // ONVIF clients check their tokens against the camera's UTC clock: a camera with that face
    // starts with the right time in its zone rather than the host's local time.
    if (m_state.speaksOnvif)
        m_clockBase = static_cast<int64_t>(std::time(nullptr)) + zoneOffsetSeconds(m_timeZone);
    // A camera that is connected later: off the network until then, like a reboot that is
    // not counted as one.
    if (m_state.appearMs > 0) {
        // m_reboots is not increased here, unlike in startReboot. finishRebootIfDue brings the
        // camera online once appearMs have passed.
        m_rebooting = true;
        m_rebootUntil = m_clockTick + m_state.appearMs;
    }
}

wire::DeviceDescription VirtualCamera::describe() const
{
    wire::DeviceDescription d;
    d.serialNumber = m_state.serial;
    d.deviceType = m_state.type;
    d.macAddress = m_state.mac;
    d.ipAddress = m_state.ip;
    d.subnetMask = m_state.mask;
    d.gateway = m_state.gateway;
    d.cloudId = m_state.cloudId;
    d.port = m_state.port;
    d.playValue = m_state.playValue;
    d.allNetMarker = m_state.allNetSupported ? 0xFF : 0;
    d.allNetEnabled = m_state.allNetEnabled ? 1 : 0;
    return d;
}

bool VirtualCamera::onAdapter(const std::string& adapterName, const std::string& firstAdapterName) const
{
    // A camera with no adapters listed is seen only on the first adapter; otherwise it is seen on
    // each adapter named.
    if (m_state.adapters.empty())
        return adapterName == firstAdapterName;
    for (const auto& name : m_state.adapters)
        if (name == adapterName)
            return true;
    return false;
}

bool VirtualCamera::matches(uint32_t ip, uint16_t port) const
{
    uint32_t own = 0;
    return vx::platform::ParseIpv4(m_state.ip, own) && own == ip && m_state.port == port;
}

wire::LoginStatus VirtualCamera::checkLogin(const wire::LoginRequest& request, const wire::Nonce& serverNonce)
{
    // The refuse-login fault answers Denied before the digest is looked at, and it counts as a
    // refusal.
    if (m_state.faults.refuseLogin) {
        ++m_loginsRefused;
        return wire::LoginStatus::Denied;
    }
    const wire::Digest expected =
        wire::LoginDigest(serverNonce, request.clientNonce, m_state.user, m_state.password);
    // Both the user name and the digest over the two nonces and the stored credentials must match.
    // A wrong user and a wrong password give the same status.
    if (request.userName != m_state.user || request.digest != expected) {
        ++m_loginsRefused;
        return wire::LoginStatus::BadCredentials;
    }
    ++m_loginsAccepted;
    return wire::LoginStatus::Accepted;
}

wire::Reply VirtualCamera::informationReply(int code)
{
    wire::Reply reply;
    reply.replyCode = wire::ReplyCodeFor(code, true);
    if (code == 1012) {
        TiXmlElement root("RESPONSE_PARAM");
        root.SetAttribute("FileSystemVersion", m_state.firmwareVersion.c_str());
        root.SetAttribute("FileSystemIdentify", m_state.firmwareIdentify.c_str());
        reply.text = PrintCompact(root);
    } else if (code == 1026) {
        TiXmlElement root("RESPONSE_PARAM");
        TiXmlElement cloud("CLOUD");
        // A non-empty cloudIdAnswer replaces the cloud ID in this reply only; describe still
        // reports cloudId.
        const std::string& id = m_state.cloudIdAnswer.empty() ? m_state.cloudId : m_state.cloudIdAnswer;
        cloud.SetAttribute("ID", id.c_str());
        root.InsertEndChild(cloud);
        reply.text = PrintCompact(root);
    } else {
        reply.text = resultDocument(code, true, {});
    }
    return reply;
}

CameraAction VirtualCamera::handle(const wire::Request& request, uint32_t now)
{
    CameraAction action;
    // Reboot and Restore return before any document is recorded and send no reply.
    if (request.call == wire::CallKind::Reboot) {
        // ignore-reboot: the request is taken (no answer is due) and the camera stays as it is.
        action.reboot = !m_state.faults.ignoreReboot;
        return action;
    }
    if (request.call == wire::CallKind::Restore) {
        // ignore-writes: accepted, nothing reset; the camera still restarts as after a restore.
        if (!m_state.faults.ignoreWrites) {
            ++m_fullRestores;
            restoreFactory(true);
        }
        // startReboot clears this flag; until then selfRebootDue turns true once now reaches
        // m_selfRebootAt.
        m_selfRebootPending = true;
        m_selfRebootAt = now + RestoreSelfRebootMs;
        return action;
    }
    const int code = request.code;
    ReceivedDocument doc{code, request.call, request.text, false, false, {}};
    wire::Reply reply;
    const bool emptyRead = request.call == wire::CallKind::GetConfig && request.text.empty();
    // An empty GetConfig is answered with the current settings when stateDocument has a document
    // for the code.
    const std::optional<std::string> state = emptyRead ? stateDocument(code, now) : std::nullopt;
    const bool ignoreWrites = m_state.faults.ignoreWrites;
    std::string readText;
    // The branches are tried in order. The refuse fault applies only to known or read codes, so an
    // unknown code that is listed still gets "unknown code".
    if (m_state.faults.refuseCodes.count(code) && (IsKnownCode(code) || IsReadCode(code))) {
        doc.reason = "refused by fault";
        reply = {wire::ReplyCodeFor(code, false), resultDocument(code, false, doc.reason)};
    } else if (IsReadCode(code)) { // whatever the call and text (the call is not enforced)
        doc.accepted = readDocument(code, readText, doc.reason);
        reply = {wire::ReplyCodeFor(code, doc.accepted),
                 doc.accepted ? std::move(readText) : resultDocument(code, false, doc.reason)};
    } else if (!IsKnownCode(code)) {
        doc.reason = "unknown code";
        reply = {wire::ReplyCodeFor(code, false), resultDocument(code, false, doc.reason)};
    } else if (state) {
        doc.accepted = true;
        reply = {wire::ReplyCodeFor(code, true), *state};
    } else if (IsInformationCode(code)) {
        doc.accepted = true;
        // In this branch, code 1096 also performs a simple restore unless writes are ignored, and
        // it still answers as accepted.
        if (code == 1096 && !ignoreWrites) {
            ++m_simpleRestores;
            restoreFactory(false);
        }
        reply = informationReply(code);
    } else if (emptyRead || ignoreWrites) {
        // A read without a document of its own; or, with ignore-writes, any document at all:
        // answered as taken, neither applied nor stored.
        doc.accepted = true;
        reply = {wire::ReplyCodeFor(code, true), resultDocument(code, true, {})};
    } else {
        // Only this branch validates the document. An accepted one is normalised first, so both
        // the live state and the stored section use the normalised text.
        TiXmlDocument document;
        const Verdict verdict = ValidateDocument(code, request.text, document);
        doc.accepted = verdict.accepted;
        doc.reason = verdict.reason;
        if (verdict.accepted && document.RootElement()) {
            normalise(*document.RootElement());
            applyAccepted(code, document, now);
            storeSection(code, *document.RootElement());
        }
        reply = {wire::ReplyCodeFor(code, verdict.accepted), resultDocument(code, verdict.accepted, verdict.reason)};
    }
    // A silent code sends nothing but is still recorded, with answered false. Answer-twice sends
    // the same reply twice.
    if (!m_state.faults.silentCodes.count(code)) {
        doc.answered = true;
        action.replies.push_back(reply);
        if (m_state.faults.answerTwice)
            action.replies.push_back(reply);
    }
    remember(std::move(doc));
    return action;
}

void VirtualCamera::applyAccepted(int code, const TiXmlDocument& document, uint32_t now)
{
    const TiXmlElement* root = document.RootElement();
    if (!root)
        return;
    auto attribute = [](const TiXmlElement* e, const char* name) -> std::string {
        const char* v = e ? e->Attribute(name) : nullptr;
        return v ? v : "";
    };
    switch (code) {
    case 325: { // takes effect with the next reboot
        // The new address waits in m_pendingNetwork for the next reboot, and an empty mask or
        // gateway keeps the current one. AllNetConnectEnable counts only when the camera supports
        // it and the attribute is present, with "1" meaning on.
        PendingNetwork pending{attribute(root, "IPAddress"), attribute(root, "Netmask"), attribute(root, "Gateway"), {}, {}};
        if (pending.mask.empty())
            pending.mask = m_state.mask;
        if (pending.gateway.empty())
            pending.gateway = m_state.gateway;
        if (m_state.allNetSupported && root->Attribute("AllNetConnectEnable"))
            pending.allNetEnabled = attribute(root, "AllNetConnectEnable") == "1";
        m_pendingNetwork = pending;
        break;
    }
    case 525:
        if (const TiXmlElement* title = root->FirstChildElement("TitleOverlay"); title && title->Attribute("Title"))
            DecodeHexTitle(title->Attribute("Title"), m_state.title);
        break;
    case 223:
        // The password changes only when the account's Username is the camera's own user.
        if (const TiXmlElement* account = root->FirstChildElement("Account");
            account && attribute(account, "Username") == m_state.user)
            m_state.password = attribute(account, "Password");
        break;
    case 222:
        if (root->Attribute("TimeZone"))
            m_timeZone = std::atoi(root->Attribute("TimeZone"));
        break;
    case 1005:
        setClock(attribute(root, "Time"), now);
        // A TimeZone of 4800 leaves the zone unchanged and any other value replaces it, while code
        // 222 takes any value.
        if (const char* zone = root->Attribute("TimeZone"); zone && std::atoi(zone) != 4800)
            m_timeZone = std::atoi(zone);
        break;
    case 227:
        m_language = attribute(root, "Language");
        break;
    case 1099:
        m_productName = attribute(root, "Name");
        break;
    default:
        break;
    }
}

void VirtualCamera::restoreFactory(bool includingNetwork)
{
    // The whole state is copied first because the next lines overwrite m_state with the factory
    // spec.
    const CameraSpec network = m_state;
    const Faults faults = m_state.faults;
    const uint32_t rebootMs = m_state.rebootMs;
    m_state = m_factory;
    m_state.faults = faults;
    m_state.rebootMs = rebootMs;
    m_state.firmwareVersion = network.firmwareVersion; // a restore keeps the installed firmware
    // The running address, mask, gateway, all-network flag and DHCP survive. The rest of the spec,
    // credentials and title included, returns to factory values.
    m_state.ip = network.ip;
    m_state.mask = network.mask;
    m_state.gateway = network.gateway;
    m_state.allNetEnabled = network.allNetEnabled;
    m_language = FactoryLanguage;
    m_productName.clear();
    m_timeZone = FactoryTimeZone;
    m_sections.clear();
    m_state.dhcp = network.dhcp;
    // A full restore schedules the factory address for the next reboot. A simple one drops any
    // pending change, so the running address stays.
    if (includingNetwork)
        m_pendingNetwork = PendingNetwork{m_factory.factoryIp, m_factory.factoryMask, m_factory.factoryGateway, false, false};
    else
        m_pendingNetwork.reset();
}

wire::ModifyStatus VirtualCamera::modify(const wire::Modify& request)
{
    uint32_t ip = 0, mask = 0, gateway = 0;
    // Unparsable fields, an address of 0 or all ones, and a mask that is not contiguous all give
    // InvalidValues before any fault is looked at.
    if (!vx::platform::ParseIpv4(request.ipAddress, ip) || !vx::platform::ParseIpv4(request.subnetMask, mask) ||
        !vx::platform::ParseIpv4(request.gateway, gateway) || ip == 0 || ip == 0xFFFFFFFFu || !contiguousMask(mask))
        return wire::ModifyStatus::InvalidValues;
    if (request.allNetEnabled && !m_state.allNetSupported)
        return wire::ModifyStatus::NotSupported;
    if (m_state.faults.refuseAddress)
        return wire::ModifyStatus::InvalidValues;
    if (m_state.faults.keepAddress || m_state.faults.ignoreWrites)
        return wire::ModifyStatus::Applied; // claims the change, keeps its settings
    // Unlike code 325, this change takes effect at once, without a reboot.
    m_state.ip = request.ipAddress;
    m_state.mask = request.subnetMask;
    m_state.gateway = request.gateway;
    if (m_state.allNetSupported)
        m_state.allNetEnabled = request.allNetEnabled != 0;
    ++m_addressChanges;
    return wire::ModifyStatus::Applied;
}

void VirtualCamera::startReboot(uint32_t now)
{
    m_rebooting = true;
    // Cancels a waiting self-reboot. An upgrade restart stays pending, but upgradeRestartDue holds
    // it back while the reboot runs.
    m_rebootUntil = now + m_state.rebootMs;
    m_selfRebootPending = false;
    ++m_reboots;
}

void VirtualCamera::storeFile(bool audio, StoredFile file)
{
    if (m_state.faults.ignoreWrites)
        return;
    (audio ? m_audioFile : m_configFile) = std::move(file);
}

std::optional<wire::Reply> VirtualCamera::judgeUpgrade(UpgradeRecord record, uint32_t now)
{
    constexpr int Code = 1009;
    // The refuse fault overrides an accepted verdict. A silent code sends no reply but still
    // schedules the restart of an accepted package.
    if (record.accepted && m_state.faults.refuseCodes.count(Code)) {
        record.accepted = false;
        record.reason = "refused by fault";
    }
    record.answered = !m_state.faults.silentCodes.count(Code);
    if (record.accepted) {
        m_pendingFirmware = record.version;
        m_upgradeRestartPending = true;
        m_upgradeRestartAt = now + UpgradeRestartDelayMs;
    }
    std::optional<wire::Reply> reply;
    if (record.answered)
        reply = wire::Reply{wire::ReplyCodeFor(Code, record.accepted), resultDocument(Code, record.accepted, record.reason)};
    // As with m_documents, only the newest MaxKeptDocuments records are kept.
    if (m_upgrades.size() >= MaxKeptDocuments)
        m_upgrades.pop_front();
    m_upgrades.push_back(std::move(record));
    return reply;
}

bool VirtualCamera::upgradeRestartDue(uint32_t now)
{
    // The signed difference holds across the tick's wrap: due at 0xFFFFFF00 with now at 0x10 gives
    // 0x110, so it is due. It fires once because the flag is cleared.
    if (!m_upgradeRestartPending || m_rebooting || static_cast<int32_t>(now - m_upgradeRestartAt) < 0)
        return false;
    m_upgradeRestartPending = false;
    return true;
}

// Unsigned subtraction gives the elapsed ticks even across a wrap. Partial seconds are dropped, so
// 2999 ms adds 2 s.
int64_t VirtualCamera::clockSeconds(uint32_t now) const { return m_clockBase + (now - m_clockTick) / 1000; }

bool VirtualCamera::finishRebootIfDue(uint32_t now)
{
    if (!m_rebooting || static_cast<int32_t>(now - m_rebootUntil) < 0)
        return false;
    m_rebooting = false;
    // The pending version is installed unless the old-version fault keeps the current one; the
    // wrong-version fault substitutes its own text. In every case the pending version is cleared.
    if (m_pendingFirmware) {
        if (!m_state.faults.oldVersion)
            m_state.firmwareVersion =
                m_state.faults.wrongVersion.empty() ? *m_pendingFirmware : m_state.faults.wrongVersion;
        m_pendingFirmware.reset();
    }
    if (m_pendingNetwork) {
        m_state.ip = m_pendingNetwork->ip;
        m_state.mask = m_pendingNetwork->mask;
        m_state.gateway = m_pendingNetwork->gateway;
        // allNetEnabled and dhcp are optional; when unset, the running values stay.
        if (m_pendingNetwork->allNetEnabled)
            m_state.allNetEnabled = *m_pendingNetwork->allNetEnabled;
        if (m_pendingNetwork->dhcp)
            m_state.dhcp = *m_pendingNetwork->dhcp;
        m_pendingNetwork.reset();
    }
    return true;
}

bool VirtualCamera::timerPending() const { return m_rebooting || m_selfRebootPending || m_upgradeRestartPending; }

bool VirtualCamera::selfRebootDue(uint32_t now)
{
    // This does not clear the flag, so it stays true until startReboot clears it.
    return m_selfRebootPending && !m_rebooting && static_cast<int32_t>(now - m_selfRebootAt) >= 0;
}

void VirtualCamera::setClock(const std::string& time, uint32_t now)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // Expects "YYYYMMDD hh:mm:ss"; any other text leaves the clock unchanged. The new base counts
    // from this tick.
    if (std::sscanf(time.c_str(), "%4d%2d%2d %2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s) != 6)
        return;
    m_clockBase = civilSeconds(y, mo, d, h, mi, s);
    m_clockTick = now;
}

std::string VirtualCamera::clockText(uint32_t now) const
{
    const std::time_t seconds = static_cast<std::time_t>(clockSeconds(now));
    std::tm t{};
    // gmtime_r is used, not localtime_r, because the seconds already hold local wall time counted
    // as UTC.
    gmtime_r(&seconds, &t);
    char text[80];
    std::snprintf(text, sizeof text, "%04d%02d%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

void VirtualCamera::remember(ReceivedDocument document)
{
    if (m_documents.size() >= MaxKeptDocuments)
        m_documents.pop_front();
    m_documents.push_back(std::move(document));
}

CameraSnapshot VirtualCamera::snapshot(uint32_t now) const
{
    CameraSnapshot s;
    s.state = m_state;
    s.online = online();
    s.reboots = m_reboots;
    s.simpleRestores = m_simpleRestores;
    s.fullRestores = m_fullRestores;
    s.addressChanges = m_addressChanges;
    s.loginsAccepted = m_loginsAccepted;
    s.loginsRefused = m_loginsRefused;
    s.clock = clockText(now);
    s.timeZone = m_timeZone;
    s.language = m_language;
    s.productName = m_productName;
    s.documents.assign(m_documents.begin(), m_documents.end());
    s.configFile = m_configFile;
    s.audioFile = m_audioFile;
    s.upgrades.assign(m_upgrades.begin(), m_upgrades.end());
    s.pendingNetwork = m_pendingNetwork;
    const std::time_t utc = static_cast<std::time_t>(onvifUtcSeconds(now));
    std::tm t{};
    gmtime_r(&utc, &t);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    s.onvifClock = text;
    s.onvifCallsAuthorized = m_onvifCallsAuthorized;
    s.onvifCallsRefused = m_onvifCallsRefused;
    return s;
}

int64_t VirtualCamera::onvifUtcSeconds(uint32_t now) const
{
    // Example: zone 1200 is 8 hours east, so 28800 s are taken off the local clock and
    // onvifClockOffsetS is then added.
    return clockSeconds(now) - zoneOffsetSeconds(m_timeZone) + m_state.faults.onvifClockOffsetS;
}

void VirtualCamera::setOnvifUtc(int64_t utcSeconds, uint32_t now)
{
    if (m_state.faults.ignoreWrites)
        return;
    // The inverse of onvifUtcSeconds without the fault offset, so with that fault the ONVIF clock
    // shows the set time plus the offset.
    m_clockBase = utcSeconds + zoneOffsetSeconds(m_timeZone);
    m_clockTick = now;
}

bool VirtualCamera::setPendingInterface(const std::string& ip, int prefixLength, bool dhcp)
{
    // Starts from settings already pending, else from the running ones, so successive calls build
    // on each other. With DHCP the address and mask carry over unchanged.
    PendingNetwork pending = m_pendingNetwork.value_or(PendingNetwork{m_state.ip, m_state.mask, m_state.gateway, {}, {}});
    pending.dhcp = dhcp;
    if (!dhcp) {
        uint32_t address = 0;
        if (!vx::platform::ParseIpv4(ip, address) || address == 0 || address == 0xFFFFFFFFu || prefixLength < 1 ||
            prefixLength > 30)
            return false;
        // Example: prefix 24 shifts by 8 to give 0xFFFFFF00. Prefixes 1 to 30 keep the shift
        // between 2 and 31.
        const uint32_t mask = 0xFFFFFFFFu << (32 - prefixLength);
        char text[16];
        pending.ip = ip;
        pending.mask = vx::platform::FormatIpv4(mask, text);
    }
    // With ignore-writes the call reports success after the checks, before anything is stored.
    if (m_state.faults.ignoreWrites)
        return true;
    // The settings the camera runs with already: nothing waits for a reboot.
    const bool same = pending.ip == m_state.ip && pending.mask == m_state.mask && pending.gateway == m_state.gateway &&
                      pending.dhcp.value_or(m_state.dhcp) == m_state.dhcp && !pending.allNetEnabled;
    if (same)
        m_pendingNetwork.reset();
    else
        m_pendingNetwork = pending;
    return true;
}

// With ignore-writes a reboot is reported as needed even though nothing is pending.
bool VirtualCamera::rebootNeeded() const { return m_pendingNetwork.has_value() || m_state.faults.ignoreWrites; }

bool VirtualCamera::setDefaultGateway(const std::string& gateway)
{
    uint32_t address = 0;
    if (!vx::platform::ParseIpv4(gateway, address))
        return false;
    if (m_state.faults.ignoreWrites)
        return true;
    m_state.gateway = gateway;
    // Also written into the pending settings, so the next reboot does not bring back the old
    // gateway.
    if (m_pendingNetwork)
        m_pendingNetwork->gateway = gateway;
    return true;
}

void VirtualCamera::factoryDefault(bool hard, uint32_t now)
{
    // ignore-writes: accepted, nothing reset; the reboot that follows a restore still comes.
    if (!m_state.faults.ignoreWrites) {
        // Saved before restoreFactory replaces them, so a soft restore can put them back.
        const std::string user = m_state.user, password = m_state.password;
        ++(hard ? m_fullRestores : m_simpleRestores);
        restoreFactory(hard);
        if (!hard) {
            m_state.user = user;
            m_state.password = password;
        }
    }
    m_selfRebootPending = true;
    m_selfRebootAt = now + RestoreSelfRebootMs;
}

} // namespace vx::camsim
