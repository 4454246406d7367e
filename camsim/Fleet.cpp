/*
 * Turns fleet text into a FleetSpec and turns fault lists into Faults and back. ParseFleet reads
 * the text line by line. A "[camera]" or "[adapter NAME]" header appends a spec, and the key =
 * value lines after it fill the last spec through cameraKey or adapterKey. Text values are
 * converted from UTF-8 to GBK and limited in GBK bytes. Once every line has parsed, each camera is
 * checked against the whole fleet: mac and ip are required, a default gateway is filled in, and
 * adapter names must be declared. localhost falls back to the first adapter address. DefaultFleet
 * runs the same parser over compiled-in text.
 */
#include "camsim/Fleet.h"

#include "camsim/TextCodec.h"
#include "platform/NetGuard.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace vx::camsim {

extern const char* const DefaultFleetText; // generated from camsim/fleets/default.fleet

namespace {

// Stripping '\r' as well as spaces and tabs lets files with CRLF line ends parse like LF ones.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Succeeds only when the whole trimmed text is one decimal integer within [low, high]. So "12x",
// "" and "70000" for a port all fail.
bool number(std::string_view text, long long low, long long high, long long& out)
{
    text = trim(text);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

// Only the validity matters here, and the parsed value is thrown away.
bool address(std::string_view text)
{
    uint32_t ignored = 0;
    return vx::platform::ParseIpv4(trim(text), ignored);
}

// Items are trimmed and empty ones are dropped, so "a,,b ," yields "a" and "b". Testing start <=
// size also visits the piece after the last comma.
std::vector<std::string_view> splitList(std::string_view text)
{
    std::vector<std::string_view> items;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string_view item = trim(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
        if (!item.empty())
            items.push_back(item);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return items;
}

// The size limit applies to the converted GBK bytes, not to the UTF-8 input. A text that fails to
// convert fails too.
bool gbkText(std::string_view utf8, size_t maxBytes, std::string& out)
{
    return Utf8ToGbk(trim(utf8), out) && out.size() <= maxBytes;
}

// Returns false for an unknown key or a rejected value, and ParseFleet reports either one as a bad
// value for that key.
bool cameraKey(CameraSpec& c, std::string_view key, std::string_view value)
{
    long long n = 0;
    const std::string v(trim(value));
    if (key == "serial")
        return gbkText(value, 31, c.serial);
    if (key == "type")
        return gbkText(value, 35, c.type);
    if (key == "mac") {
        c.mac = v;
        return !v.empty() && v.size() <= 31;
    }
    if (key == "ip" || key == "mask" || key == "gateway" || key == "factory-ip" || key == "factory-mask" ||
        key == "factory-gateway") {
        // Picks which of the six address fields the key names. All six take the same IPv4 check.
        std::string& target = key == "ip" ? c.ip : key == "mask" ? c.mask : key == "gateway" ? c.gateway
                            : key == "factory-ip" ? c.factoryIp : key == "factory-mask" ? c.factoryMask
                                                                                          : c.factoryGateway;
        target = v;
        return address(v);
    }
    if (key == "port") {
        if (!number(value, 1, 65535, n))
            return false;
        c.port = static_cast<uint16_t>(n);
        return true;
    }
    if (key == "all-network") {
        // "no" (unsupported), "off" (supported, disabled), "on" (supported, enabled)
        c.allNetSupported = v != "no";
        c.allNetEnabled = v == "on";
        // Any word other than these three still sets the flags above, but the key is rejected.
        return v == "no" || v == "off" || v == "on";
    }
    if (key == "cloud-id")
        return gbkText(value, 31, c.cloudId);
    if (key == "cloud-id-answer")
        return gbkText(value, 63, c.cloudIdAnswer);
    if (key == "firmware")
        return gbkText(value, 127, c.firmwareVersion);
    if (key == "platform")
        return gbkText(value, 31, c.firmwareIdentify);
    if (key == "title")
        return gbkText(value, 127, c.title);
    if (key == "user")
        return gbkText(value, 63, c.user) && !c.user.empty();
    if (key == "password")
        return gbkText(value, 63, c.password);
    if (key == "adapters") {
        c.adapters.clear();
        // The list replaces any earlier "adapters" line. ParseFleet checks the names against the
        // declared adapters only after the whole text has parsed.
        for (auto item : splitList(value))
            c.adapters.emplace_back(item);
        return true;
    }
    if (key == "reboot-ms") {
        if (!number(value, 0, 3600000, n))
            return false;
        c.rebootMs = static_cast<uint32_t>(n);
        return true;
    }
    if (key == "appear-ms") {
        if (!number(value, 0, 3600000, n))
            return false;
        c.appearMs = static_cast<uint32_t>(n);
        return true;
    }
    if (key == "play-value") {
        if (!number(value, INT32_MIN, INT32_MAX, n))
            return false;
        c.playValue = static_cast<int32_t>(n);
        return true;
    }
    if (key == "faults")
        return ParseFaults(value, c.faults);
    if (key == "main-stream" || key == "sub-stream")
        return ParseStreamSetting(trim(value), key == "main-stream" ? MainStream : SubStream, c.onvif);
    if (key == "audio")
        return ParseAudioCodec(trim(value), c.onvif.audio);
    // Both flags are cleared first, so only the listed faces stay on. For example, "onvif" turns
    // the SDK face off. An unknown item, or an empty list, is rejected.
    if (key == "protocols") {
        c.speaksSdk = c.speaksOnvif = false;
        for (std::string_view item : splitList(value)) {
            if (item == "sdk")
                c.speaksSdk = true;
            else if (item == "onvif")
                c.speaksOnvif = true;
            else
                return false;
        }
        return c.speaksSdk || c.speaksOnvif;
    }
    return false;
}

bool adapterKey(AdapterSpec& a, std::string_view key, std::string_view value)
{
    if (key == "description")
        return gbkText(value, 255, a.description);
    // "IP MASK" is split at the first space. Each line appends one more pair, so an adapter can
    // hold several addresses.
    if (key == "address") {
        const std::string_view v = trim(value);
        const size_t space = v.find(' ');
        if (space == std::string_view::npos)
            return false;
        const std::string_view ip = trim(v.substr(0, space)), mask = trim(v.substr(space + 1));
        if (!address(ip) || !address(mask))
            return false;
        a.addresses.emplace_back(std::string(ip), std::string(mask));
        return true;
    }
    if (key == "gateway") {
        a.gateways.emplace_back(trim(value));
        return address(value);
    }
    return false;
}

// An XML name as the normalise fault takes it: letters, digits, '_', '-' and ':' (no '.').
bool xmlName(std::string_view name)
{
    // Names are limited to 63 bytes and may not start with a digit or '-'.
    if (name.empty() || name.size() > 63)
        return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == ':'))
            return false;
    return !(name[0] >= '0' && name[0] <= '9') && name[0] != '-';
}

// "ROOT.ATTRIBUTE=VALUE", the value in UTF-8 (kept in GBK), at most 255 bytes.
bool normalisation(std::string_view text, Normalisation& out)
{
    const size_t dot = text.find('.');
    const size_t equals = text.find('=');
    // The first '.' and the first '=' are used, and the dot must come first. So "Cfg.mode=a.b"
    // gives root "Cfg", attribute "mode" and value "a.b", while a root can never contain '.'.
    if (dot == std::string_view::npos || equals == std::string_view::npos || equals < dot)
        return false;
    out.root = std::string(text.substr(0, dot));
    out.attribute = std::string(text.substr(dot + 1, equals - dot - 1));
    return xmlName(out.root) && xmlName(out.attribute) && gbkText(text.substr(equals + 1), 255, out.value);
}

} // namespace

// Builds into a local Faults and assigns it only when every item parsed, so a failing list leaves
// faults as it was. Repeated flags are harmless, a later delay or clock replaces an earlier one,
// and codes and actions collect in sets. "none" and an empty list both give a default Faults.
bool ParseFaults(std::string_view text, Faults& faults)
{
    Faults result;
    for (std::string_view item : splitList(text)) {
        const size_t colon = item.find(':');
        // With no colon the whole item is the name and arg is empty. That is why flag faults given
        // an argument, such as "refuse-login:1", fall through to the final else.
        const std::string_view name = item.substr(0, colon);
        const std::string_view arg = colon == std::string_view::npos ? std::string_view() : item.substr(colon + 1);
        long long n = 0;
        if (name == "none" && arg.empty())
            continue;
        if (name == "refuse-login" && arg.empty())
            result.refuseLogin = true;
        else if (name == "silent-login" && arg.empty())
            result.silentLogin = true;
        else if (name == "drop-on-request" && arg.empty())
            result.dropOnRequest = true;
        else if (name == "answer-twice" && arg.empty())
            result.answerTwice = true;
        else if (name == "refuse-upload" && arg.empty())
            result.refuseUpload = true;
        else if (name == "fail-upload" && arg.empty())
            result.failUpload = true;
        else if (name == "stall-upload" && arg.empty())
            result.stallUpload = true;
        else if (name == "no-progress" && arg.empty())
            result.noProgress = true;
        else if (name == "old-version" && arg.empty())
            result.oldVersion = true;
        else if (name == "stream-no-blocks" && arg.empty())
            result.streamNoBlocks = true;
        else if (name == "refuse-address" && arg.empty())
            result.refuseAddress = true;
        else if (name == "keep-address" && arg.empty())
            result.keepAddress = true;
        else if (name == "ignore-writes" && arg.empty())
            result.ignoreWrites = true;
        else if (name == "silent-reboot" && arg.empty())
            result.silentReboot = true;
        else if (name == "wrong-version" && gbkText(arg, 127, result.wrongVersion) && !result.wrongVersion.empty())
            continue;
        else if (name == "normalise" && normalisation(arg, result.normalise.emplace_back()))
            continue;
        else if (name == "silent-code" && number(arg, 1, 0xFFFFFF, n))
            result.silentCodes.insert(static_cast<int>(n));
        else if (name == "refuse-code" && number(arg, 1, 0xFFFFFF, n))
            result.refuseCodes.insert(static_cast<int>(n));
        else if (name == "delay" && number(arg, 0, 600000, n))
            result.delayMs = static_cast<uint32_t>(n);
        else if (name == "onvif-unauthorized" && arg.empty())
            result.onvifUnauthorized = true;
        else if (name == "rtsp-refuse" && arg.empty())
            result.rtspRefuse = true;
        else if (name == "rtsp-stall" && arg.empty())
            result.rtspStall = true;
        else if (name == "rtsp-bad-sdp" && arg.empty())
            result.rtspBadSdp = true;
        else if (name == "onvif-silent" && arg.empty())
            result.onvifSilent = true;
        else if (name == "onvif-huge-reply" && arg.empty())
            result.onvifHugeReply = true;
        else if (name == "onvif-deep-reply" && arg.empty())
            result.onvifDeepReply = true;
        else if (name == "onvif-foreign-xaddr" && arg.empty())
            result.onvifForeignXAddr = true;
        else if (name == "onvif-fault" && xmlName(arg))
            result.onvifFaultActions.emplace(arg);
        else if (name == "onvif-clock" && number(arg, -315360000, 315360000, n)) // ten years either way
            result.onvifClockOffsetS = static_cast<int32_t>(n);
        else
            return false;
    }
    faults = result;
    return true;
}

// Writes a list that ParseFaults reads back into equal Faults. The order is fixed by this
// function, not by the text that was parsed, and a default Faults gives "none".
std::string FormatFaults(const Faults& f)
{
    std::string out;
    auto add = [&out](const std::string& item) { out += (out.empty() ? "" : ",") + item; };
    if (f.refuseLogin) add("refuse-login");
    if (f.silentLogin) add("silent-login");
    if (f.dropOnRequest) add("drop-on-request");
    if (f.answerTwice) add("answer-twice");
    if (f.refuseUpload) add("refuse-upload");
    if (f.failUpload) add("fail-upload");
    if (f.stallUpload) add("stall-upload");
    if (f.noProgress) add("no-progress");
    if (f.oldVersion) add("old-version");
    if (f.streamNoBlocks) add("stream-no-blocks");
    if (f.refuseAddress) add("refuse-address");
    if (f.keepAddress) add("keep-address");
    if (f.ignoreWrites) add("ignore-writes");
    if (f.silentReboot) add("silent-reboot");
    // GBK texts go back to UTF-8 for the list. If the conversion fails, the raw bytes are written
    // instead.
    auto utf8 = [](const std::string& gbk) {
        std::string text;
        return GbkToUtf8(gbk, text) ? text : gbk;
    };
    if (!f.wrongVersion.empty()) add("wrong-version:" + utf8(f.wrongVersion));
    for (const Normalisation& n : f.normalise) add("normalise:" + n.root + "." + n.attribute + "=" + utf8(n.value));
    for (int code : f.silentCodes) add("silent-code:" + std::to_string(code));
    for (int code : f.refuseCodes) add("refuse-code:" + std::to_string(code));
    if (f.delayMs) add("delay:" + std::to_string(f.delayMs));
    if (f.onvifUnauthorized) add("onvif-unauthorized");
    if (f.onvifSilent) add("onvif-silent");
    if (f.onvifHugeReply) add("onvif-huge-reply");
    if (f.onvifDeepReply) add("onvif-deep-reply");
    if (f.onvifForeignXAddr) add("onvif-foreign-xaddr");
    for (const std::string& action : f.onvifFaultActions) add("onvif-fault:" + action);
    if (f.onvifClockOffsetS) add("onvif-clock:" + std::to_string(f.onvifClockOffsetS));
    if (f.rtspRefuse) add("rtsp-refuse");
    if (f.rtspStall) add("rtsp-stall");
    if (f.rtspBadSdp) add("rtsp-bad-sdp");
    return out.empty() ? "none" : out;
}

// fleet is reset first, and parsing stops at the first problem. lineNumber counts blank and
// comment lines too, so "line N" matches the file's own line numbers.
bool ParseFleet(std::string_view text, FleetSpec& fleet, std::string& error)
{
    fleet = {};
    enum class Block { None, Adapter, Camera } block = Block::None;
    int lineNumber = 0;
    size_t start = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNumber) + ": " + what;
        return false;
    };
    // Testing start < size means a final newline does not produce an extra empty line.
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string_view line = trim(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
        start = end == std::string_view::npos ? text.size() : end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            if (line.back() != ']')
                return fail("unterminated section");
            const std::string_view header = trim(line.substr(1, line.size() - 2));
            if (header == "camera") {
                fleet.cameras.emplace_back();
                block = Block::Camera;
            } else if (header.substr(0, 8) == "adapter ") {
                AdapterSpec adapter;
                adapter.name = std::string(trim(header.substr(8)));
                adapter.description = adapter.name;
                if (adapter.name.empty())
                    return fail("adapter without a name");
                fleet.adapters.push_back(std::move(adapter));
                block = Block::Adapter;
            } else {
                return fail("unknown section");
            }
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return fail("expected key = value");
        const std::string_view key = trim(line.substr(0, equals));
        const std::string_view value = trim(line.substr(equals + 1));
        bool ok = false;
        // Before the first section only localhost is taken. Any other key leaves ok false and
        // fails that line.
        if (block == Block::None && key == "localhost") {
            fleet.localHost = std::string(value);
            ok = address(value);
        } else if (block == Block::Adapter) {
            ok = adapterKey(fleet.adapters.back(), key, value);
        } else if (block == Block::Camera) {
            ok = cameraKey(fleet.cameras.back(), key, value);
        }
        if (!ok)
            return fail("bad value for '" + std::string(key) + "'");
    }
    // These checks need the whole text, because a camera may name an adapter declared after it.
    // Errors use 1-based camera numbers.
    for (size_t i = 0; i < fleet.cameras.size(); ++i) {
        CameraSpec& c = fleet.cameras[i];
        if (c.mac.empty() || c.ip.empty()) {
            error = "camera " + std::to_string(i + 1) + ": mac and ip are required";
            return false;
        }
        if (c.gateway.empty())
            c.gateway = c.ip.substr(0, c.ip.rfind('.') + 1) + "1";
        for (const std::string& name : c.adapters) {
            bool known = false;
            for (const auto& a : fleet.adapters)
                known = known || a.name == name;
            if (!known) {
                error = "camera " + std::to_string(i + 1) + ": unknown adapter " + name;
                return false;
            }
        }
    }
    // An explicit localhost wins. Otherwise the first address of the first adapter is used, when
    // there is one.
    if (fleet.localHost.empty() && !fleet.adapters.empty() && !fleet.adapters.front().addresses.empty())
        fleet.localHost = fleet.adapters.front().addresses.front().first;
    return true;
}

bool LoadFleetFile(const std::string& path, FleetSpec& fleet, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The whole file is read before its size is compared with 16 MiB (16u << 20).
    if (text.str().size() > (16u << 20)) {
        error = path + " is too large";
        return false;
    }
    return ParseFleet(text.str(), fleet, error);
}

FleetSpec DefaultFleet()
{
    FleetSpec fleet;
    std::string error;
    // The error text is not used, and the fleet is returned as far as it parsed.
    ParseFleet(DefaultFleetText, fleet, error);
    return fleet;
}

} // namespace vx::camsim
