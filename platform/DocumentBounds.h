#pragma once
// A cheap look at an XML document before it is parsed: its size and how deeply its elements
// nest. TinyXML's cost grows with the square of the nesting depth, so a small document nested
// thousands deep takes seconds to parse; the tool (replies of the cameras) and the simulator
// (configuration documents) both refuse such a document before parsing it. The scan is linear
// in the text and never counts fewer levels than TinyXML would build (an unterminated comment,
// a quoted value or a declaration ends where TinyXML would end it or earlier).

#include <cstddef>
#include <string_view>

namespace vx::platform {

// No document the cameras or the tool write nests deeper than 4 elements (MediaConfig / Video
// / Overlay / TitleOverlay); the limit leaves room for richer firmware, not for a parser attack.
constexpr size_t MaxDocumentDepth = 16;

enum class DocumentBound { Within, TooLarge, TooDeep };

DocumentBound CheckDocumentBounds(std::string_view text, size_t maxBytes, size_t maxDepth = MaxDocumentDepth);

} // namespace vx::platform
