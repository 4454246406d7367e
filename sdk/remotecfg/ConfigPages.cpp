/*
 * Holds the camera's configuration pages as a table and converts between a page's XML and its
 * field values with TinyXML. Each page names its root element, the codes that fetch and store it,
 * the element sent back, and its fields by element path and attribute. ReadPageValues() gives one
 * string per field in table order. BuildPageDocument() writes the edited fields into the fetched
 * document and prints only the subtree at sendPath, so attributes it does not know go back
 * unchanged.
 */
#include "sdk/remotecfg/ConfigPages.h"

#include "platform/DocumentBounds.h"
#include "platform/HexDigits.h"

#include <tinyxml.h>

#include <cstring>

namespace vx::remotecfg {
namespace {

// The camera's answers are outside input: bounded before TinyXML sees them.
constexpr size_t MaxDocumentBytes = 65536;

// An empty element path or send path stands for the root element itself, because descend() returns
// its start when the path is empty.
const std::vector<ConfigPage> Pages = {
    {Text::PageDevice, "DeviceInfo", 201, 0, "",
     {{"", "DeviceType", Text::DeviceType, false},
      {"", "SerialNumber", Text::SerialNumber, false},
      {"", "MAC", Text::MacAddress, false},
      {"", "FileSystemVersion", Text::FirmwareVersion, false},
      {"", "FileSystemIdentify", Text::Platform, false},
      {"", "Time", Text::DeviceClock, false}}},
    {Text::PageNetwork, "LANConfig", 300, 325, "",
     {{"", "IPAddress", Text::IpAddress, true},
      {"", "Netmask", Text::SubnetMask, true},
      {"", "Gateway", Text::Gateway, true}},
     Text::NetworkNote},
    {Text::PageOverlay, "MediaConfig", 500, 525, "Video/Overlay",
     {{"Video/Overlay/TitleOverlay", "Title", Text::OsdTitle, true, FieldKind::HexText}}},
    {Text::PageLanguage, "MiscConfig", 206, 227, "",
     {{"", "Language", Text::DeviceLanguage, true, FieldKind::Choice,
       {{"zh_cn", Text::LanguageSimplified}, {"zh_tw", Text::LanguageTraditional}, {"en_us", Text::LanguageEnglish}}}}},
};

// The element at `path` ("a/b/c") below `root`, or null.
TiXmlElement* descend(TiXmlElement* root, const char* path)
{
    TiXmlElement* element = root;
    const char* part = path;
    // Only the first child of each name is followed: for "Video/Overlay/TitleOverlay" it takes
    // Video, then Overlay, then TitleOverlay, and any missing step gives null.
    while (element && *part) {
        const char* slash = std::strchr(part, '/');
        const std::string name = slash ? std::string(part, slash) : std::string(part);
        element = element->FirstChildElement(name.c_str());
        // Without a slash the name runs to the end of the string, so part then points at its
        // terminator and the loop stops.
        part = slash ? slash + 1 : part + name.size();
    }
    return element;
}

bool parse(const ConfigPage& page, const std::string& text, TiXmlDocument& document)
{
    // A reply that CheckDocumentBounds does not judge Within, with 65536 bytes as the limit, is
    // refused before Parse.
    if (platform::CheckDocumentBounds(text, MaxDocumentBytes) != platform::DocumentBound::Within)
        return false;
    document.Parse(text.c_str());
    // A well-formed reply for another page is refused by comparing the root's name with page.root.
    return !document.Error() && document.RootElement() && document.RootElement()->ValueStr() == page.root;
}

std::string hexEncode(const std::string& bytes)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        // Two lowercase digits per byte, high half first: "Ab" becomes "4162".
        hex += Digits[c >> 4];
        hex += Digits[c & 15];
    }
    return hex;
}

// Lenient: what the camera sends is shown as far as it decodes.
std::string hexDecode(const std::string& hex)
{
    std::string bytes;
    // An odd last digit is ignored, and decoding stops at the first pair that is not hex:
    // "4162zz41" gives "Ab".
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = platform::HexDigitValue(hex[i]);
        const int low = platform::HexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0)
            break;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

} // namespace

const std::vector<ConfigPage>& ConfigPages() { return Pages; }

const ConfigPage* PageOfGetCode(int code)
{
    for (const ConfigPage& page : Pages)
        if (page.getCode == code)
            return &page;
    return nullptr;
}

const ConfigPage* PageOfSetCode(int code)
{
    // A zero set code never matches, so a page without one cannot be stored.
    for (const ConfigPage& page : Pages)
        if (page.setCode != 0 && page.setCode == code)
            return &page;
    return nullptr;
}

bool ReadPageValues(const ConfigPage& page, const std::string& text, std::vector<std::string>& values)
{
    TiXmlDocument document;
    if (!parse(page, text, document))
        return false;
    values.clear();
    for (const PageField& field : page.fields) {
        const TiXmlElement* element = descend(document.RootElement(), field.element);
        const char* value = element ? element->Attribute(field.attribute) : nullptr;
        const std::string raw = value ? value : "";
        // A missing element or attribute gives an empty value, so values stays aligned with
        // page.fields by index.
        values.push_back(field.kind == FieldKind::HexText ? hexDecode(raw) : raw);
    }
    return true;
}

bool BuildPageDocument(const ConfigPage& page, const std::string& text, const std::vector<std::string>& values,
                       std::string& out)
{
    TiXmlDocument document;
    // values needs one entry per field, read-only ones included, because entries are matched by
    // index; read-only entries are not written.
    if (page.setCode == 0 || values.size() != page.fields.size() || !parse(page, text, document))
        return false;
    for (size_t i = 0; i < page.fields.size(); ++i) {
        const PageField& field = page.fields[i];
        if (!field.editable)
            continue;
        TiXmlElement* element = descend(document.RootElement(), field.element);
        // An editable field whose element the fetched document lacks fails the whole build instead
        // of sending a partial page.
        if (!element)
            return false;
        const std::string value = field.kind == FieldKind::HexText ? hexEncode(values[i]) : values[i];
        element->SetAttribute(field.attribute, value.c_str());
    }
    const TiXmlElement* sent = descend(document.RootElement(), page.sendPath);
    if (!sent)
        return false;
    TiXmlPrinter printer;
    // Stream printing writes the subtree without line breaks or indentation.
    printer.SetStreamPrinting();
    sent->Accept(&printer);
    out = printer.CStr();
    return true;
}

std::string RefusalReason(const std::string& reply)
{
    if (platform::CheckDocumentBounds(reply, MaxDocumentBytes) != platform::DocumentBound::Within)
        return {};
    TiXmlDocument document;
    document.Parse(reply.c_str());
    const TiXmlElement* root = document.RootElement();
    // The root's Reason attribute, or an empty string for a reply that is out of bounds, does not
    // parse or has none.
    const char* reason = root ? root->Attribute("Reason") : nullptr;
    return reason ? reason : "";
}

} // namespace vx::remotecfg
