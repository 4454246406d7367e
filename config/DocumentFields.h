#pragma once
// Small helpers with which the section builders fill a document tree from the settings
// block: integers in decimal, texts as stored (at most 255 bytes, up to the field's first
// zero, never ending in half a double-byte character), times of day as hh:mm:ss.

#include "config/SectionDocuments.h"
#include "settings/ConfigSettings.h"

#include <cstddef>
#include <string>
#include <string_view>

class TiXmlElement;

namespace vx::config {

void SetInt(TiXmlElement& element, const char* name, int value);
void SetText(TiXmlElement& element, const char* name, std::string_view text);
// A 256-byte text field of the settings block.
void SetField(TiXmlElement& element, const char* name, const char (&field)[vx::settings::kTextFieldSize]);
void SetTime(TiXmlElement& element, const char* name, const vx::settings::TimeOfDay& time);
// Appends a new child element and returns it.
TiXmlElement& AddChild(TiXmlElement& parent, const char* name);

// Prints `root` compactly and appends it to the section's documents under `code`.
void AddDocument(SectionDocuments& out, int code, const TiXmlElement& root);

// The text of a choice list entry; `otherwise` for an index outside the list.
template <size_t N>
const char* Choice(const char* const (&texts)[N], int index, const char* otherwise)
{
    return index >= 0 && static_cast<size_t>(index) < N ? texts[index] : otherwise;
}

// "%02d:%02d:%02d".
std::string TimeText(int hour, int minute, int second);

} // namespace vx::config
