// Fuzz target: the document builders over any settings block, as a config.dat from another
// installation may hold. Every document must be well-formed XML with the section's root that
// TinyXML reads back to the same values (printing the parsed tree gives the same text), and
// its cut to the section's buffer must end neither inside an entity nor inside a double-byte
// character.

#include "config/CompactXml.h"
#include "config/ConfigSections.h"
#include "platform/CodePage.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vx::settings::ConfigSettings block{};
    std::memcpy(&block, data, std::min(size, sizeof block));
    for (const vx::config::ConfigSection& section : vx::config::ConfigSections()) {
        for (const vx::config::SectionDocument& document : vx::config::BuildSection(block, section)) {
            TiXmlDocument parsed;
            parsed.Parse(document.text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
            const TiXmlElement* root = parsed.RootElement();
            if (parsed.Error() || !root)
                __builtin_trap();
            if (document.code == section.code && std::string_view(root->Value()) != section.root)
                __builtin_trap();
            if (vx::config::PrintCompact(*root) != document.text)
                __builtin_trap();

            const std::string cut = vx::config::CutToBuffer(document.text, section.bufferSize);
            if (cut.size() >= section.bufferSize || document.text.compare(0, cut.size(), cut) != 0)
                __builtin_trap();
            if (vx::platform::AnsiPrefixLength(cut, cut.size()) != cut.size())
                __builtin_trap();
            const size_t ampersand = cut.rfind('&');
            if (ampersand != std::string::npos && cut.find(';', ampersand) == std::string::npos)
                __builtin_trap();
        }
    }
    return 0;
}
