/*
 * Thin wrappers over TinyXML's attribute setters and the compact printer, with which the section
 * builders turn settings fields into attributes and finished trees into (code, text) entries.
 */
#include "config/DocumentFields.h"

#include "config/CompactXml.h"
#include "platform/CodePage.h"

#include <cstdio>
#include <tinyxml.h>

namespace vx::config {

void SetInt(TiXmlElement& element, const char* name, int value)
{
    element.SetAttribute(name, value);
}

void SetText(TiXmlElement& element, const char* name, std::string_view text)
{
    element.SetAttribute(name, std::string(text).c_str());
}

void SetField(TiXmlElement& element, const char* name, const char (&field)[vx::settings::kTextFieldSize])
{
    // A field from a foreign file may lack its terminator: at most 255 bytes are text.
    const std::string_view text = vx::platform::FieldText(field);
    // AnsiPrefixLength cuts the text to at most 255 bytes without ending inside a double-byte
    // character.
    SetText(element, name, text.substr(0, vx::platform::AnsiPrefixLength(text, vx::settings::kTextFieldSize - 1)));
}

std::string TimeText(int hour, int minute, int second)
{
    char text[40];
    // The buffer holds any three ints. Values are not range-checked: 7, 5, 0 gives "07:05:00", and
    // a negative hour keeps its sign.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
    return text;
}

void SetTime(TiXmlElement& element, const char* name, const vx::settings::TimeOfDay& time)
{
    SetText(element, name, TimeText(time.hour, time.minute, time.second));
}

void AddDocument(SectionDocuments& out, int code, const TiXmlElement& root)
{
    out.push_back({code, PrintCompact(root)});
}

TiXmlElement& AddChild(TiXmlElement& parent, const char* name)
{
    // LinkEndChild gives the parent ownership of the new element, so the returned reference lives
    // as long as the parent.
    return *parent.LinkEndChild(new TiXmlElement(name))->ToElement();
}

} // namespace vx::config
