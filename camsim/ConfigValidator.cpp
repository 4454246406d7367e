/*
 * Checks configuration documents against a table of attribute rules kept per code.
 * ValidateDocument bounds the text's size and depth, parses it with TinyXML into the caller's
 * document, then looks for a table entry whose code and root name both match. Each rule collects
 * the elements along its path and checks its attribute's value by its Kind. A code in the table
 * accepts only its listed roots, and any other code accepts any well-formed document. DocumentRoot
 * and IsConfigurationCode read the same table, so a new entry changes their answers too.
 */
#include "camsim/ConfigValidator.h"

#include "camsim/TextCodec.h"
#include "platform/DocumentBounds.h"
#include "platform/NetGuard.h"

#include <tinyxml.h>

#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

namespace vx::camsim {
namespace {

// The value check that valueValid applies to an attribute.
enum class Kind {
    Int,        // decimal integer in [min, max]
    Choice,     // one of the listed texts
    Time,       // hh:mm:ss
    Address,    // dotted IPv4 or empty
    Mask,       // contiguous dotted IPv4 mask
    Text,       // at most 255 bytes
    NonEmpty,   // 1 to 63 bytes
    HexTitle,   // even number of hex digits, at most 255 characters
    Grid,       // exactly 399 characters of 0 and 1
    DstTime,    // MmmWwDdThh:mm:ss
    DeviceTime, // YYYYMMDD hh:mm:ss, a real date
    TimeZone,   // minutes 0-1440, or 4800 (keep the camera's zone)
    BlockCount, // columns << 16 | rows, 1-22 columns, 1-18 rows
};

// min and max are used only by Kind::Int and choices only by Kind::Choice. required means the
// attribute must be present on each element the path reaches. A path that reaches no element is no
// error, so the nested elements themselves are never demanded.
struct Rule {
    const char* path;      // elements below the root, "/"-separated; "" is the root itself
    const char* attribute;
    Kind kind;
    long long min = 0;
    long long max = 0;
    std::vector<const char*> choices = {};
    bool required = false;
};

// One accepted root of a code. A code may have several entries (522 has two), told apart by root
// name, and their order in the table is the index DocumentRoot counts.
struct DocumentRules {
    int code;
    const char* root;
    std::vector<Rule> rules;
};

// The top of the port range, used as the upper bound of the port rules.
constexpr long long Port = 65535;

const std::vector<DocumentRules>& allRules()
{
    // Built once on the first call; a function-local static is initialised safely even when
    // several threads call at once.
    static const std::vector<DocumentRules> table = {
        {325, "LANConfig",
         {{"", "IPAddress", Kind::Address, 0, 0, {}, true}, {"", "Netmask", Kind::Mask},
          {"", "Gateway", Kind::Address}, {"", "DNS1", Kind::Address}, {"", "DNS2", Kind::Address},
          {"", "AllNetConnectEnable", Kind::Int, 0, 1}, {"", "DHCP", Kind::Int, 0, 1},
          {"", "MTU", Kind::Int, 576, 1500}}},
        {335, "P2PConfig", {{"", "Enable", Kind::Int, 0, 1}}},
        {421, "FTPList",
         {{"FTPConfig", "Index", Kind::Int, 0, 3, {}, true}, {"FTPConfig", "ServerIP", Kind::Text},
          {"FTPConfig", "ServerPort", Kind::Int, 0, Port}, {"FTPConfig", "Username", Kind::Text},
          {"FTPConfig", "Password", Kind::Text}, {"FTPConfig", "FilePath", Kind::Text}}},
        {422, "SMTPList",
         {{"", "ServerIP", Kind::Text}, {"", "ServerPort", Kind::Int, 0, Port}, {"", "Auth", Kind::Int, 0, 1},
          {"", "Username", Kind::Text}, {"", "Password", Kind::Text}, {"", "FromEmail", Kind::Text},
          {"SMTPConfig", "Index", Kind::Int, 0, 2, {}, true}, {"SMTPConfig", "ToEmail", Kind::Text},
          {"SMTPConfig", "CcEmail", Kind::Text}, {"SMTPConfig", "Subject", Kind::Text}}},
        {620, "MediaStreamConfig",
         {{"StreamAccess", "Auth", Kind::Int, 0, 1}, {"StreamAccess", "VideoPort", Kind::Int, 1, Port},
          {"StreamAccess", "RTPOverRTSP", Kind::Int, 0, 1}, {"StreamAccess", "PTZPort", Kind::Int, 1, Port},
          {"StreamAccess", "WEBPort", Kind::Int, 1, Port}, {"StreamAccess", "RTPPacketSize", Kind::Int, 0, 65535}}},
        {670, "PlatformConfig",
         {{"ParnixConfig", "Enable", Kind::Int, 0, 1}, {"ParnixConfig", "Server", Kind::Text},
          {"ParnixConfig", "Port", Kind::Int, 0, Port}, {"ParnixConfig", "Username", Kind::Text},
          {"ParnixConfig", "Password", Kind::Text}}},
        {334, "PPTPConfig",
         {{"", "Enable", Kind::Int, 0, 1}, {"", "Server", Kind::Text}, {"", "Username", Kind::Text},
          {"", "Password", Kind::Text}, {"", "MTU", Kind::Int, 0, 1500}, {"", "MPPE", Kind::Int, 0, 1}}},
        {336, "GB28181",
         {{"", "Enable", Kind::Int, 0, 1}, {"", "DevPort", Kind::Int, 0, Port}, {"", "ServerID", Kind::Text},
          {"", "ServerName", Kind::Text}, {"", "ServerIP", Kind::Address}, {"", "ServerPort", Kind::Int, 0, Port},
          {"", "DevName", Kind::Text}, {"", "DevID", Kind::Text}, {"", "Passwd", Kind::Text},
          {"", "Expires", Kind::Int, 0, 100000000}, {"", "KeepAlive", Kind::Int, 0, 100000},
          {"", "KeepAliveNum", Kind::Int, 0, 1000}, {"", "StreamIdx", Kind::Int, 0, 1}, {"", "AlarmID", Kind::Text}}},
        {524, "Video",
         {{"Capture", "Brightness", Kind::Int, 0, 255}, {"Capture", "Contrast", Kind::Int, 0, 255},
          {"Capture", "Saturation", Kind::Int, 0, 255}, {"Capture", "Sharpness", Kind::Int, 0, 255},
          {"Capture", "BackLight", Kind::Int, 0, 255}, {"Capture", "IrcutSensitivity", Kind::Int, 0, 100},
          {"Capture", "Rotation", Kind::Choice, 0, 0, {"0", "90"}},
          {"Capture", "IrcutNightStartTime", Kind::Time}, {"Capture", "IrcutNightEndTime", Kind::Time},
          {"AdvacedMediaConfig/AEConfig", "AEStep", Kind::Int, 0, 100},
          {"AdvacedMediaConfig/AEConfig", "AETolerance", Kind::Int, 0, 100},
          {"AdvacedMediaConfig/DRCConfig", "DRCStartTime", Kind::Time},
          {"AdvacedMediaConfig/DRCConfig", "DRCEndTime", Kind::Time}}},
        {525, "Overlay",
         {{"", "Enable", Kind::Int, 0, 1}, {"", "Transparency", Kind::Int, 0, 3},
          {"TimeOverlay", "PosX", Kind::Int, 0, 2}, {"TimeOverlay", "PosY", Kind::Int, 0, 2},
          {"TimeOverlay", "Format", Kind::Choice, 0, 0,
           {"", "yyyy-mm-dd hh:mm:ss", "yyyy/mm/dd hh:mm:ss", "yy-mm-dd hh:mm:ss", "yy/mm/dd hh:mm:ss",
            "hh:mm:ss dd/mm/yyyy", "hh:mm:ss dd-mm-yyyy", "hh:mm:ss mm/dd/yyyy", "hh:mm:ss mm-dd-yyyy"}},
          {"TimeOverlay", "WeekDisplayEn", Kind::Int, 0, 1}, {"TitleOverlay", "PosX", Kind::Int, 0, 2},
          {"TitleOverlay", "PosY", Kind::Int, 0, 2}, {"TitleOverlay", "Title", Kind::HexTitle}}},
        {523, "Encode",
         {{"EncodeConfig", "Stream", Kind::Int, 1, 2, {}, true},
          {"EncodeConfig", "EncodeFormat", Kind::Choice, 0, 0, {"H264", "H265"}},
          {"EncodeConfig", "Resolution", Kind::Choice, 0, 0,
           {"2880X1620", "2592X1944", "2592X1520", "2560X1440", "2048X1520", "2304X1296", "1080P", "960P", "720P",
            "256X192", "288X192", "320X192", "352X192", "QVGA", "CIF", "480X360", "640X360", "720X480", "448P",
            "VGA", "D1"}},
          {"EncodeConfig", "BitRateControl", Kind::Choice, 0, 0, {"CBR", "VBR", "CVBR"}},
          {"EncodeConfig", "Initquant", Kind::Int, 1, 200}, {"EncodeConfig", "BitRate", Kind::Int, 1, 20000},
          {"EncodeConfig", "FrameRate", Kind::Int, 1, 60},
          {"AdvanceEncodeConfig", "EncodeProfile", Kind::Int, 0, 1},
          {"AdvanceEncodeConfig", "WDRStartTime", Kind::Time}, {"AdvanceEncodeConfig", "WDREndTime", Kind::Time},
          {"AdvanceEncodeConfig", "DisablePrivateData", Kind::Int, 0, 1},
          {"AdvanceEncodeConfig", "H265plus", Kind::Int, 0, 1},
          {"AdvanceEncodeConfig", "H265subplus", Kind::Int, 0, 1}}},
        {522, "Audio",
         {{"Encode", "Enable", Kind::Int, 0, 1}, {"Encode", "EncodeType", Kind::Choice, 0, 0, {"G.711", "AAC"}},
          {"Encode", "SampleRate", Kind::Choice, 0, 0, {"8000", "16000"}},
          {"Encode", "BitRate", Kind::Choice, 0, 0, {"16000", "64000"}}}},
        {522, "MediaConfig",
         {{"Audio/Capture", "Volume", Kind::Int, 0, 100}, {"Audio/Play", "Volume", Kind::Int, 0, 100, {}, true},
          {"Audio/Encode", "EncodeType", Kind::Choice, 0, 0, {"G.711", "AAC"}},
          {"Audio/Encode", "SampleRate", Kind::Choice, 0, 0, {"8000", "16000"}}}},
        {526, "JpegConfig",
         {{"", "Enable", Kind::Int, 0, 1}, {"", "Stream", Kind::Int, 0, 1}, {"", "Quality", Kind::Int, 20, 100},
          {"", "Framerate", Kind::Int, 1, 2}}},
        {527, "Capture", {{"", "Volume", Kind::Int, 0, 100, {}, true}}},
        {529, "Mask",
         {{"MainStream", "Area1PosX", Kind::Int, 0, 10000}, {"MainStream", "Area1PosY", Kind::Int, 0, 10000},
          {"MainStream", "Area1Width", Kind::Int, 0, 10000}, {"MainStream", "Area1Height", Kind::Int, 0, 10000},
          {"MainStream", "Area2PosX", Kind::Int, 0, 10000}, {"MainStream", "Area2PosY", Kind::Int, 0, 10000},
          {"MainStream", "Area2Width", Kind::Int, 0, 10000}, {"MainStream", "Area2Height", Kind::Int, 0, 10000},
          {"MainStream", "Area3PosX", Kind::Int, 0, 10000}, {"MainStream", "Area3PosY", Kind::Int, 0, 10000},
          {"MainStream", "Area3Width", Kind::Int, 0, 10000}, {"MainStream", "Area3Height", Kind::Int, 0, 10000},
          {"MainStream", "Area4PosX", Kind::Int, 0, 10000}, {"MainStream", "Area4PosY", Kind::Int, 0, 10000},
          {"MainStream", "Area4Width", Kind::Int, 0, 10000}, {"MainStream", "Area4Height", Kind::Int, 0, 10000}}},
        {822, "MotionDetectAlarm",
         {{"", "Enable", Kind::Int, 0, 1}, {"", "BlockCount", Kind::BlockCount}, {"", "BlockConfig", Kind::Grid},
          {"", "Sensitivity", Kind::Int, 0, 100}, {"", "AlarmThreshold", Kind::Int, 0, 100},
          {"", "NightSensitivity", Kind::Int, 0, 100}, {"", "NightAlarmThreshold", Kind::Int, 0, 100},
          {"", "NightStartTime", Kind::Time}, {"", "NightEndTime", Kind::Time}, {"", "DayNightSwitch", Kind::Int, 0, 1},
          {"EnableTimeList/Workday", "Day", Kind::Int, 0, 7, {}, true},
          {"EnableTimeList/Workday/TimeSpan", "StartTime", Kind::Time},
          {"EnableTimeList/Workday/TimeSpan", "EndTime", Kind::Time}}},
        {223, "UserConfig",
         {{"Account", "Username", Kind::NonEmpty, 0, 0, {}, true}, {"Account", "Password", Kind::NonEmpty, 0, 0, {}, true},
          {"Account", "Group", Kind::Choice, 0, 0, {"Administrator", "Operator", "User"}},
          {"Account", "Status", Kind::Choice, 0, 0, {"Enable", "Disable"}}}},
        {222, "TimeConfig",
         {{"", "TimeMode", Kind::Choice, 0, 0, {"NTP", "MANUAL", "QUORVEL"}, true},
          {"", "TimeZone", Kind::Int, 0, 1440}, {"NTPConfig", "ServerIP", Kind::Text},
          {"NTPConfig", "ServerPort", Kind::Int, 0, Port}, {"NTPConfig", "RefreshInterval", Kind::Int, 0, 999999},
          {"DST", "Enable", Kind::Int, 0, 1}, {"DST", "StartTime", Kind::DstTime}, {"DST", "EndTime", Kind::DstTime},
          {"DST", "Delta", Kind::Choice, 0, 0, {"30", "60", "90", "120"}}}},
        {1005, "REQUEST_PARAM",
         {{"", "Time", Kind::DeviceTime, 0, 0, {}, true}, {"", "TimeZone", Kind::TimeZone}}},
        {228, "MaintainConfig",
         {{"", "Enable", Kind::Int, 0, 1}, {"", "Day", Kind::Int, 0, 7}, {"", "Time", Kind::Time}}},
        {227, "MiscConfig", {{"", "Language", Kind::Choice, 0, 0, {"zh_cn", "zh_tw", "en_us"}, true}}},
        {1200, "HardwareConfig",
         {{"", "AudioInMode", Kind::Int, 0, 1}, {"", "LightSwitch", Kind::Int, 0, 1}, {"", "LightMode", Kind::Int, 0, 5},
          {"", "LightVal", Kind::Int, 0, 255}}},
        {1099, "PRODUCT_NAME", {{"", "Name", Kind::Text, 0, 0, {}, true}}},
        {555, "REQUEST_PARAM", {{"", "SpkLightAgingTime", Kind::Int, 0, 100000, {}, true}}},
    };
    return table;
}

// Codes of the configuration calls that have no rule of their own: any well-formed document.
constexpr int OtherDocumentCodes[] = {201, 202, 203, 204, 205, 206, 224, 225, 226, 300, 306, 312, 313, 314, 316,
                                      326, 330, 331, 332, 333, 400, 500, 501, 502, 600, 650, 700, 720, 800,
                                      824, 825, 826, 1002, 1003, 1007, 1014, 1017, 1018, 1019, 1020, 1021,
                                      1024, 1025, 1027, 1030, 1031, 1046, 1048, 1050, 1051, 1201};
// Known codes that are not configuration codes: IsKnownCode accepts them, IsConfigurationCode does
// not.
constexpr int InformationCodes[] = {1004, 1012, 1026, 1096};

// The whole text must be one base-10 integer. from_chars accepts a leading '-' but not '+' or
// spaces. Empty text fails through stop != text, and a value beyond long long fails through the
// error code.
bool integer(const char* text, long long& out)
{
    const char* end = text + std::strlen(text);
    const auto [stop, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && stop == end && stop != text;
}

// Reads exactly count digits starting at from; a string that is too short or holds a non-digit
// fails. For example, "0930" read from 0 with count 2 gives 9.
bool digits(std::string_view s, size_t from, size_t count, int& out)
{
    out = 0;
    for (size_t i = from; i < from + count; ++i) {
        if (i >= s.size() || s[i] < '0' || s[i] > '9')
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// Needs eight characters from at in the form hh:mm:ss, with hours 00 to 23 and minutes and seconds
// 00 to 59. Characters after them are not checked here; callers check the total length.
bool timeOfDay(std::string_view s, size_t at)
{
    int h = 0, m = 0, sec = 0;
    return s.size() >= at + 8 && digits(s, at, 2, h) && s[at + 2] == ':' && digits(s, at + 3, 2, m) &&
           s[at + 5] == ':' && digits(s, at + 6, 2, sec) && h < 24 && m < 60 && sec < 60;
}

// Demands exactly "YYYYMMDD hh:mm:ss": 17 characters with a space at index 8.
bool deviceTime(std::string_view s)
{
    int y = 0, mo = 0, d = 0;
    if (s.size() != 17 || !digits(s, 0, 4, y) || !digits(s, 4, 2, mo) || !digits(s, 6, 2, d) || s[8] != ' ' ||
        !timeOfDay(s, 9))
        return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: divisible by 4 and not by 100, or divisible by 400. Within 1970 to 2099 this
    // means every fourth year, 2000 included.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The month range is tested before days[mo - 1] is read, and && stops at the first false test,
    // so the index stays within 0 to 11.
    return y >= 1970 && y <= 2099 && mo >= 1 && mo <= 12 && d >= 1 && d <= days[mo - 1] + (mo == 2 && leap ? 1 : 0);
}

// The form is "M" with a two-digit month, "W" with a week digit from 1 to 5, "D" with a day digit
// from 0 to 6, then "T" and hh:mm:ss. For example, M03W2D0T02:00:00 is 16 characters.
bool dstTime(std::string_view s)
{
    int month = 0, week = 0, day = 0;
    return s.size() == 16 && s[0] == 'M' && digits(s, 1, 2, month) && s[3] == 'W' && digits(s, 4, 1, week) &&
           s[5] == 'D' && digits(s, 6, 1, day) && s[7] == 'T' && timeOfDay(s, 8) && month >= 1 && month <= 12 &&
           week >= 1 && week <= 5 && day <= 6;
}

// A mask passes when its set bits form one unbroken run ending at the top bit. Then ~value is a
// run of low ones, and adding 1 gives a power of two or 0, so the AND is 0. For example,
// 0xFFFFFF00 inverts to 0xFF, and 0x100 & 0xFF is 0. 0xFF00FF00 inverts to 0x00FF00FF, and the AND
// with 0x00FF0100 is not 0.
bool mask(const char* text)
{
    uint32_t value = 0;
    // Zero is refused explicitly: its inverse is all ones, adding 1 wraps to 0, and the bit test
    // alone would pass it.
    if (!vx::platform::ParseIpv4(text, value) || value == 0)
        return false;
    const uint32_t inverted = ~value;
    return (inverted & (inverted + 1)) == 0;
}

// On failure, reason names the attribute and up to 64 bytes of the value; on success reason is
// left untouched.
bool valueValid(const Rule& rule, const char* value, std::string& reason)
{
    const std::string_view v(value);
    long long n = 0;
    bool ok = false;
    switch (rule.kind) {
    case Kind::Int: ok = integer(value, n) && n >= rule.min && n <= rule.max; break;
    case Kind::Choice:
        // An exact, case-sensitive match. An empty choice, as in the Format rule of 525, lets an
        // empty value through.
        for (const char* choice : rule.choices)
            ok = ok || v == choice;
        break;
    case Kind::Time: ok = v.size() == 8 && timeOfDay(v, 0); break;
    case Kind::Address: {
        uint32_t ip = 0;
        // An empty address is accepted as "not set".
        ok = v.empty() || vx::platform::ParseIpv4(v, ip);
        break;
    }
    case Kind::Mask: ok = mask(value); break;
    // Only the length in bytes is limited; the bytes themselves are not checked.
    case Kind::Text: ok = v.size() <= 255; break;
    case Kind::NonEmpty: ok = !v.empty() && v.size() <= 63; break;
    case Kind::HexTitle: {
        std::string bytes;
        // The hex must decode, and the decoded bytes may hold no NUL.
        ok = v.size() <= 255 && DecodeHexTitle(v, bytes) && bytes.find('\0') == std::string::npos;
        break;
    }
    case Kind::Grid: ok = v.size() == 399 && v.find_first_not_of("01") == std::string_view::npos; break;
    case Kind::DstTime: ok = dstTime(v); break;
    case Kind::DeviceTime: ok = deviceTime(v); break;
    // Apart from 0 to 1440 minutes, only 4800 is accepted; per the Kind list it means the camera
    // keeps its zone.
    case Kind::TimeZone: ok = integer(value, n) && ((n >= 0 && n <= 1440) || n == 4800); break;
    case Kind::BlockCount:
        // The high bits carry columns and the low 16 bits rows. For example, 22 columns and 18
        // rows give 22 << 16 | 18 = 1441810. A negative n fails because n >> 16 is then negative.
        ok = integer(value, n) && n > 0 && (n >> 16) >= 1 && (n >> 16) <= 22 && (n & 0xFFFF) >= 1 && (n & 0xFFFF) <= 18;
        break;
    }
    if (!ok)
        reason = std::string(rule.attribute) + "=\"" + std::string(v.substr(0, 64)) + "\" is not possible";
    return ok;
}

// Every element reached by path below root (path segments may match several siblings).
void collect(const TiXmlElement* element, std::string_view path, std::vector<const TiXmlElement*>& out)
{
    // An empty path means the element itself is the target; for a rule with path "" this is the
    // root.
    if (path.empty()) {
        out.push_back(element);
        return;
    }
    const size_t slash = path.find('/');
    const std::string name(path.substr(0, slash));
    // Without a slash this is the last segment, and rest is empty.
    const std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Every sibling with the name is followed, so repeated elements such as several FTPConfig are
    // each checked.
    for (const TiXmlElement* child = element->FirstChildElement(name.c_str()); child;
         child = child->NextSiblingElement(name.c_str()))
        collect(child, rest, out);
}

bool checkRules(const DocumentRules& doc, const TiXmlElement* root, std::string& reason)
{
    for (const Rule& rule : doc.rules) {
        std::vector<const TiXmlElement*> elements;
        collect(root, rule.path, elements);
        if (elements.empty() && rule.required && std::strlen(rule.path) == 0) {
            reason = std::string("missing ") + rule.attribute;
            return false;
        }
        for (const TiXmlElement* element : elements) {
            // An absent optional attribute is skipped. The first value that fails ends the check,
            // with the reason valueValid wrote.
            const char* value = element->Attribute(rule.attribute);
            if (!value) {
                if (rule.required) {
                    reason = std::string("missing ") + rule.attribute;
                    return false;
                }
                continue;
            }
            if (!valueValid(rule, value, reason))
                return false;
        }
    }
    return true;
}

} // namespace

// A linear scan of the short list.
bool IsInformationCode(int code)
{
    for (int c : InformationCodes)
        if (c == code)
            return true;
    return false;
}

bool IsKnownCode(int code) { return IsInformationCode(code) || IsConfigurationCode(code); }

// Table codes are searched first, then the codes that take any document; both are linear scans.
bool IsConfigurationCode(int code)
{
    for (const auto& doc : allRules())
        if (doc.code == code)
            return true;
    for (int c : OtherDocumentCodes)
        if (c == code)
            return true;
    return false;
}

// index counts this code's entries in table order. DocumentRoot(522, 0) is "Audio",
// DocumentRoot(522, 1) is "MediaConfig", and index 2 gives nullptr.
const char* DocumentRoot(int code, int index)
{
    int seen = 0;
    for (const auto& doc : allRules())
        if (doc.code == code && seen++ == index)
            return doc.root;
    return nullptr;
}

Verdict ValidateDocument(int code, const std::string& text, TiXmlDocument& document)
{
    // Cleared first, so a document refused on its bounds leaves the caller an empty document
    // rather than an earlier parse.
    document.Clear();
    // Checked before parsing: this runs on the simulator's only I/O thread.
    switch (vx::platform::CheckDocumentBounds(text, MaxConfigDocumentBytes)) {
    case vx::platform::DocumentBound::TooLarge:
        return {false, "document larger than " + std::to_string(MaxConfigDocumentBytes) + " bytes"};
    case vx::platform::DocumentBound::TooDeep:
        return {false, "document nested deeper than " + std::to_string(vx::platform::MaxDocumentDepth) + " elements"};
    case vx::platform::DocumentBound::Within:
        break;
    }
    // The legacy encoding takes the bytes as they are, so GBK text is not read as UTF-8.
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    if (document.Error())
        return {false, std::string("not well formed: ") + document.ErrorDesc()};
    const TiXmlElement* root = document.RootElement();
    if (!root)
        return {false, "no root element"};
    // Tells a code whose rules exist but name another root apart from a code with no rules at all.
    bool codeHasRules = false;
    for (const auto& doc : allRules()) {
        if (doc.code != code)
            continue;
        codeHasRules = true;
        // A root that does not match moves on to the code's next entry.
        if (root->ValueStr() != doc.root)
            continue;
        std::string reason;
        if (!checkRules(doc, root, reason))
            return {false, reason};
        // The first entry whose root matches decides the verdict.
        return {true, {}};
    }
    if (codeHasRules)
        return {false, std::string("unexpected document ") + root->Value()};
    // This is reached by any code without table entries, including codes IsKnownCode does not
    // know, and a well-formed document with a root passes.
    return {true, {}};
}

} // namespace vx::camsim
