// Fuzz target: the simulator's document validator, as a camera runs it on its I/O thread for
// every configuration request. The first two bytes choose the code (from the codes a camera
// knows), the rest is the document. A document is never accepted when it is larger or nested
// deeper than the camera parses.

#include "camsim/ConfigValidator.h"
#include "platform/DocumentBounds.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

namespace {

// How deeply TinyXML nests the elements it built.
size_t elementDepth(const TiXmlNode* node)
{
    size_t deepest = 0;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
        if (child->ToElement())
            deepest = std::max(deepest, 1 + elementDepth(child));
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int codes[] = {325, 335, 421, 422, 620, 670, 334, 336, 524, 525, 523, 522, 526, 527,
                                529, 822, 223, 222, 1005, 228, 227, 1200, 1099, 555, 224};
    if (size < 2)
        return 0;
    const int code = codes[(data[0] | data[1] << 8) % std::size(codes)];
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    TiXmlDocument document;
    const vx::camsim::Verdict verdict = vx::camsim::ValidateDocument(code, text, document);
    const bool bounded = vx::platform::CheckDocumentBounds(text, vx::camsim::MaxConfigDocumentBytes) ==
                         vx::platform::DocumentBound::Within;
    if (verdict.accepted && !bounded)
        __builtin_trap();
    if (!verdict.accepted && verdict.reason.empty())
        __builtin_trap();
    // The scan never counts fewer levels than TinyXML builds (small inputs only: this parse has
    // no depth guard of its own).
    if (text.size() <= 4096) {
        TiXmlDocument unguarded;
        unguarded.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
        const size_t depth = elementDepth(&unguarded);
        if (depth > vx::platform::MaxDocumentDepth &&
            vx::platform::CheckDocumentBounds(text, text.size()) != vx::platform::DocumentBound::TooDeep)
            __builtin_trap();
    }
    return 0;
}
