// Read-back (docs/protocol.md, "Read-back"): the documents with which a camera answers the read
// codes of ReadCodes.h.
//   0x100000 + C, 0x200000 + C   the last accepted document of code C and its first or second
//                                root, as stored, with the live state written into the
//                                attributes that hold it; before one was accepted the root alone
//   0x100000 + 1096              FactoryDefaults: what a restore returns to
//   0x300001, 0x300002           StoredFile: kind, name, size and CRC-32 of a stored file
// The normalise fault and the keeping of accepted documents are here too.

#include "camsim/CompactXml.h"
#include "camsim/ConfigValidator.h"
#include "camsim/ReadCodes.h"
#include "camsim/TextCodec.h"
#include "camsim/VirtualCamera.h"

#include <tinyxml.h>

namespace vx::camsim {
namespace {

// The read code of a section: its code and which of its roots (0 or 1).
struct Section {
    int code = 0;
    int rootIndex = 0;
};

std::optional<Section> sectionOf(int readCode)
{
    if (readCode > ReadCodeBase && readCode < SecondRootReadBase)
        return Section{readCode - ReadCodeBase, 0};
    if (readCode > SecondRootReadBase && readCode < StoredFileReadBase)
        return Section{readCode - SecondRootReadBase, 1};
    return std::nullopt;
}

void setEverywhere(TiXmlElement& element, const std::string& attribute, const std::string& value)
{
    if (element.Attribute(attribute.c_str()))
        element.SetAttribute(attribute.c_str(), value.c_str());
    for (TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
        setEverywhere(*child, attribute, value);
}

void removeEverywhere(TiXmlElement& element, const char* attribute)
{
    element.RemoveAttribute(attribute);
    for (TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
        removeEverywhere(*child, attribute);
}

} // namespace

bool VirtualCamera::allNetShown() const
{
    return m_pendingNetwork && m_pendingNetwork->allNetEnabled ? *m_pendingNetwork->allNetEnabled
                                                               : m_state.allNetEnabled;
}

void VirtualCamera::normalise(TiXmlElement& root) const
{
    for (const Normalisation& n : m_state.faults.normalise)
        if (root.ValueStr() == n.root)
            setEverywhere(root, n.attribute, n.value);
}

void VirtualCamera::storeSection(int code, const TiXmlElement& root)
{
    int readCode = ReadCodeBase + code;
    if (const char* second = DocumentRoot(code, 1); second && root.ValueStr() == second)
        readCode = SecondRootReadBase + code;
    m_sections[readCode] = PrintCompact(root);
}

void VirtualCamera::writeLiveState(int code, TiXmlElement& root) const
{
    switch (code) {
    case 525: { // the title sits in TitleOverlay, hex of its GBK bytes
        const std::string hex = EncodeHexTitle(m_state.title);
        TiXmlElement* title = root.FirstChildElement("TitleOverlay");
        if (!title)
            title = root.InsertEndChild(TiXmlElement("TitleOverlay"))->ToElement();
        for (; title; title = title->NextSiblingElement("TitleOverlay"))
            title->SetAttribute("Title", hex.c_str());
        break;
    }
    case 227:
        root.SetAttribute("Language", m_language.c_str());
        break;
    case 1099:
        root.SetAttribute("Name", m_productName.c_str());
        break;
    case 222:
        root.SetAttribute("TimeZone", m_timeZone);
        break;
    case 325: // the settings waiting for the reboot when there are any, as 300 gives them
        root.SetAttribute("IPAddress", (m_pendingNetwork ? m_pendingNetwork->ip : m_state.ip).c_str());
        root.SetAttribute("Netmask", (m_pendingNetwork ? m_pendingNetwork->mask : m_state.mask).c_str());
        root.SetAttribute("Gateway", (m_pendingNetwork ? m_pendingNetwork->gateway : m_state.gateway).c_str());
        if (m_state.allNetSupported)
            root.SetAttribute("AllNetConnectEnable", allNetShown() ? 1 : 0);
        break;
    case 223: // a password is never read back
        removeEverywhere(root, "Password");
        break;
    default:
        break;
    }
}

bool VirtualCamera::readDocument(int code, std::string& text, std::string& reason) const
{
    if (code == ReadFactoryDefaults) {
        TiXmlElement root("FactoryDefaults");
        root.SetAttribute("Title", EncodeHexTitle(m_factory.title).c_str());
        root.SetAttribute("Language", FactoryLanguage);
        root.SetAttribute("ProductName", ""); // a restore clears the product name
        root.SetAttribute("IPAddress", m_factory.factoryIp.c_str());
        root.SetAttribute("Netmask", m_factory.factoryMask.c_str());
        root.SetAttribute("Gateway", m_factory.factoryGateway.c_str());
        root.SetAttribute("User", m_factory.user.c_str());
        text = PrintCompact(root);
        return true;
    }
    if (code == ReadStoredConfigFile || code == ReadStoredAudioFile) {
        const bool audio = code == ReadStoredAudioFile;
        const std::optional<StoredFile>& file = audio ? m_audioFile : m_configFile;
        if (!file) {
            reason = audio ? "no stored audio file" : "no stored configuration file";
            return false;
        }
        TiXmlElement root("StoredFile");
        root.SetAttribute("Kind", audio ? "audio" : "config");
        root.SetAttribute("Name", file->name.c_str());
        root.SetAttribute("Size", std::to_string(file->bytes.size()).c_str());
        root.SetAttribute("CRC32", Crc32Text(file->bytes).c_str());
        text = PrintCompact(root);
        return true;
    }
    const std::optional<Section> section = sectionOf(code);
    const char* rootName = section ? DocumentRoot(section->code, section->rootIndex) : nullptr;
    if (!section || !IsConfigurationCode(section->code) || (section->rootIndex == 1 && !rootName)) {
        reason = "unknown read code";
        return false;
    }
    TiXmlDocument document;
    if (const auto stored = m_sections.find(code); stored != m_sections.end()) {
        document.Parse(stored->second.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    } else if (rootName) {
        document.InsertEndChild(TiXmlElement(rootName));
    } else {
        // A code that takes any document has no root to show before it accepted one.
        reason = "no document of code " + std::to_string(section->code) + " accepted";
        return false;
    }
    TiXmlElement* root = document.RootElement();
    if (!root) { // cannot happen: the stored text was printed from a parsed document
        reason = "stored document unreadable";
        return false;
    }
    writeLiveState(section->code, *root);
    text = PrintCompact(*root);
    return true;
}

} // namespace vx::camsim
