/*
 * Turns one control line into one answer text. The line is split into at most three words, the
 * first being the verb. "list" and "shutdown" need no camera; every other verb names one by
 * "#index" or by serial. Reading verbs take a snapshot of that camera and format it, one key=value
 * or one record per line, with GBK text converted to UTF-8. Changing verbs call the simulator's
 * setters and answer "ok" or an error.
 */
#include "camsim/ControlCommands.h"

#include "camsim/Simulator.h"
#include "camsim/TextCodec.h"
#include "platform/NetGuard.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <optional>
#include <sstream>
#include <vector>

namespace vx::camsim {
namespace {

// Splits on spaces into at most maxWords words, and the last word keeps the rest of the line,
// inner spaces included: words("faults #0 a b", 3) gives "faults", "#0" and "a b". Runs of spaces
// between words are skipped.
std::vector<std::string> words(const std::string& line, size_t maxWords)
{
    std::vector<std::string> result;
    size_t i = 0;
    while (i < line.size() && result.size() + 1 < maxWords) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const size_t end = line.find(' ', i);
        if (i < line.size())
            result.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
        i = end == std::string::npos ? line.size() : end + 1;
    }
    while (i < line.size() && line[i] == ' ')
        ++i;
    if (i < line.size())
        result.push_back(line.substr(i));
    return result;
}

// "#" must be followed by a decimal index below cameraCount with nothing after it, so "#", "#-1",
// "#1x" and "#2" with two cameras all give -1. Any other name goes to findCamera.
int cameraIndex(Simulator& simulator, const std::string& name)
{
    if (!name.empty() && name[0] == '#') {
        int index = -1;
        const auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), index);
        if (ec != std::errc() || end != name.data() + name.size() || index < 0 ||
            static_cast<size_t>(index) >= simulator.cameraCount())
            return -1;
        return index;
    }
    return simulator.findCamera(name);
}

// Line breaks and backslashes escaped so that one document is one line.
std::string oneLine(const std::string& text)
{
    std::string out;
    // Backslashes are doubled as well, so a literal backslash-n in a document stays distinct from
    // an escaped line break.
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// When the text cannot be converted, its raw bytes are shown as they are.
std::string utf8(const std::string& gbk)
{
    std::string out;
    return GbkToUtf8(gbk, out) ? out : gbk;
}

int prefixLength(const std::string& mask)
{
    uint32_t value = 0;
    return vx::platform::ParseIpv4(mask, value) ? std::popcount(value) : 0;
}

// The media services' settings, NTP and the time zone as set over ONVIF.
void describeOnvifSettings(std::ostringstream& out, const CameraSnapshot& s)
{
    const OnvifSettings& onvif = s.state.onvif;
    for (size_t stream = 0; stream < StreamCount; ++stream)
        out << "onvif-encoder-" << StreamName(stream) << "=" << DescribeEncoder(onvif.encoders[stream]) << "\n";
    for (size_t stream = 0; stream < StreamCount; ++stream)
        out << "onvif-stream-" << StreamName(stream) << "=" << s.onvifStreamBase << "/" << StreamName(stream) << "\n";
    out << "rtsp-audio=" << AudioCodecName(onvif.audio) << "\n"
        << "rtsp-sessions=" << s.rtspSessions << "\n";
    out << "onvif-osd-" << TitleOsdToken << "=" << onvif.titlePosition << " Plain " << utf8(s.state.title) << "\n"
        << "onvif-osd-" << ClockOsdToken << "=" << onvif.clockPosition << " DateAndTime\n";
    for (const OsdText& osd : onvif.createdOsds)
        out << "onvif-osd-" << osd.token << "=" << osd.position << " " << osd.textType << " " << osd.text << "\n";
    // "dhcp" or "manual", then each server separated by a space, all on one line.
    out << "onvif-ntp=" << (onvif.ntp.fromDhcp ? "dhcp" : "manual");
    for (const std::string& server : onvif.ntp.servers)
        out << " " << server;
    out << "\n"
        << "onvif-time-zone=" << onvif.timeZone << "\n";
}

// The answer starts with "ok", then one key=value line per item. all-network is "no" when
// unsupported and otherwise "on" or "off"; protocols gets a comma only when both are spoken; users
// repeats the single user name.
std::string describeState(const CameraSnapshot& s)
{
    std::ostringstream out;
    out << "ok\n"
        << "serial=" << utf8(s.state.serial) << "\n"
        << "type=" << utf8(s.state.type) << "\n"
        << "mac=" << s.state.mac << "\n"
        << "ip=" << s.state.ip << "\n"
        << "mask=" << s.state.mask << "\n"
        << "gateway=" << s.state.gateway << "\n"
        << "port=" << s.state.port << "\n"
        << "online=" << (s.online ? 1 : 0) << "\n"
        << "all-network=" << (!s.state.allNetSupported ? "no" : s.state.allNetEnabled ? "on" : "off") << "\n"
        << "user=" << utf8(s.state.user) << "\n"
        << "password=" << utf8(s.state.password) << "\n"
        << "title=" << utf8(s.state.title) << "\n"
        << "firmware=" << s.state.firmwareVersion << "\n"
        << "clock=" << s.clock << "\n"
        << "time-zone=" << s.timeZone << "\n"
        << "language=" << s.language << "\n"
        << "product-name=" << utf8(s.productName) << "\n"
        << "reboots=" << s.reboots << "\n"
        << "simple-restores=" << s.simpleRestores << "\n"
        << "full-restores=" << s.fullRestores << "\n"
        << "address-changes=" << s.addressChanges << "\n"
        << "logins-accepted=" << s.loginsAccepted << "\n"
        << "logins-refused=" << s.loginsRefused << "\n"
        << "reboot-ms=" << s.state.rebootMs << "\n"
        << "faults=" << FormatFaults(s.state.faults) << "\n"
        << "documents=" << s.documents.size() << "\n"
        << "protocols=" << (s.state.speaksSdk ? "sdk" : "") << (s.state.speaksSdk && s.state.speaksOnvif ? "," : "")
        << (s.state.speaksOnvif ? "onvif" : "") << "\n"
        << "prefix=" << prefixLength(s.state.mask) << "\n"
        << "dhcp=" << (s.state.dhcp ? 1 : 0) << "\n"
        << "users=" << utf8(s.state.user) << "\n";
    // Shown as ip/prefix and gateway, with " dhcp" only when dhcp is set and true; an unset dhcp
    // counts as false.
    if (s.pendingNetwork)
        out << "pending-network=" << s.pendingNetwork->ip << "/" << prefixLength(s.pendingNetwork->mask) << " "
            << s.pendingNetwork->gateway << (s.pendingNetwork->dhcp.value_or(false) ? " dhcp" : "") << "\n";
    else
        out << "pending-network=none\n";
    if (s.state.speaksOnvif) {
        out << "onvif-address=" << s.onvifAddress << "\n"
            << "onvif-clock=" << s.onvifClock << "\n"
            << "onvif-calls-authorized=" << s.onvifCallsAuthorized << "\n"
            << "onvif-calls-refused=" << s.onvifCallsRefused << "\n";
        // The last image sent over ONVIF: its size, checksum and verdict (the bytes are not kept).
        std::string upload = "none";
        // Walks the upgrade records from newest to oldest; records with an empty checksum are
        // skipped, and the first one with a checksum decides the line.
        for (auto u = s.upgrades.rbegin(); u != s.upgrades.rend() && upload == "none"; ++u)
            if (!u->checksum.empty())
                upload = std::to_string(u->size) + " " + u->checksum + " " + (u->accepted ? "accepted " + u->version
                                                                                         : "refused " + u->reason);
        out << "onvif-upload=" << upload << "\n";
        describeOnvifSettings(out, s);
    }
    return out.str();
}

// An absent file writes no line at all, so "files" may answer only "ok".
void describeFile(std::ostringstream& out, const char* kind, const std::optional<StoredFile>& file)
{
    if (file)
        out << kind << " " << file->bytes.size() << " " << Crc32Text(file->bytes) << " " << utf8(file->name) << "\n";
}

// The file's bytes as lower-case hex, at most MaxShownFileBytes of them.
constexpr size_t MaxShownFileBytes = 200 * 1024;
// Two digits per byte, high nibble first, so 0x3a gives "3a". A longer file is cut at
// MaxShownFileBytes without a mark.
std::string hexOf(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    const size_t count = std::min(bytes.size(), MaxShownFileBytes);
    out.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

} // namespace

// Verbs are tried in order. For the reading verbs the snapshot is part of the test, so when it
// fails no later branch matches and the answer is "error: unknown command".
std::string RunControlCommand(Simulator& simulator, const std::string& line, const std::function<void()>& shutdown)
{
    // Three words are enough: verb, camera and one argument, which keeps any spaces.
    const std::vector<std::string> w = words(line, 3);
    if (w.empty())
        return "error: empty command";
    const std::string& verb = w[0];
    if (verb == "list") {
        std::ostringstream out;
        out << "ok\n";
        // Cameras whose snapshot fails are left out of the list.
        for (size_t i = 0; i < simulator.cameraCount(); ++i) {
            CameraSnapshot s;
            if (simulator.snapshot(i, s))
                out << "#" << i << " " << utf8(s.state.serial) << " " << s.state.ip << " " << (s.online ? "online" : "offline")
                    << "\n";
        }
        return out.str();
    }
    if (verb == "shutdown") {
        if (shutdown)
            shutdown();
        return "ok";
    }
    // Every verb from here on needs a camera in the second word.
    if (w.size() < 2)
        return "error: which camera?";
    const int index = cameraIndex(simulator, w[1]);
    if (index < 0)
        return "error: no such camera";
    const size_t i = static_cast<size_t>(index);
    CameraSnapshot s;
    if (verb == "state" && simulator.snapshot(i, s))
        return describeState(s);
    if (verb == "documents" && simulator.snapshot(i, s)) {
        std::ostringstream out;
        out << "ok\n";
        for (const ReceivedDocument& d : s.documents)
            out << d.code << " " << (d.accepted ? "accepted" : "refused") << (d.answered ? "" : " unanswered") << " "
                << oneLine(d.text) << "\n";
        return out.str();
    }
    if (verb == "files" && simulator.snapshot(i, s)) {
        std::ostringstream out;
        out << "ok\n";
        describeFile(out, "config", s.configFile);
        describeFile(out, "audio", s.audioFile);
        return out.str();
    }
    if (verb == "file" && simulator.snapshot(i, s)) {
        const std::string kind = w.size() > 2 ? w[2] : "";
        // The reference is picked before kind is checked but used only after the check below.
        const std::optional<StoredFile>& file = kind == "config" ? s.configFile : s.audioFile;
        if (kind != "config" && kind != "audio")
            return "error: which file (config or audio)?";
        if (!file)
            return "error: no such file";
        return "ok\n" + hexOf(file->bytes) + "\n";
    }
    if (verb == "upgrades" && simulator.snapshot(i, s)) {
        std::ostringstream out;
        out << "ok\n";
        for (const UpgradeRecord& u : s.upgrades)
            out << (u.accepted ? "accepted" : "refused") << (u.answered ? "" : " unanswered") << " " << u.size << " "
                << (u.accepted ? u.version : u.reason) << " " << utf8(u.name) << "\n";
        return out.str();
    }
    if (verb == "reboot")
        return simulator.reboot(i) ? "ok" : "error: reboot failed";
    if (verb == "drop")
        return simulator.dropConnections(i) ? "ok" : "error: drop failed";
    if (verb == "offline" || verb == "online")
        return simulator.setOnline(i, verb == "online") ? "ok" : "error: " + verb + " failed";
    if (verb == "sessions")
        return "ok\n" + std::to_string(simulator.sessionCount(i)) + "\n";
    if (verb == "faults") {
        Faults faults;
        // The list is parsed into a local first, so a bad list leaves the camera's faults
        // unchanged.
        if (w.size() < 3 || !ParseFaults(w[2], faults))
            return "error: bad fault list";
        simulator.setFaults(i, faults);
        return "ok";
    }
    if (verb == "reboot-ms") {
        unsigned ms = 0;
        if (w.size() < 3)
            return "error: how long?";
        const auto [end, ec] = std::from_chars(w[2].data(), w[2].data() + w[2].size(), ms);
        // Only a whole unsigned decimal number is taken, with no sign or trailing text, up to
        // 3600000 ms, which is one hour.
        if (ec != std::errc() || end != w[2].data() + w[2].size() || ms > 3600000)
            return "error: bad time";
        simulator.setRebootMs(i, ms);
        return "ok";
    }
    return "error: unknown command";
}

} // namespace vx::camsim
