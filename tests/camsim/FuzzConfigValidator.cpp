// Fuzz target: the simulator's document validator, as a camera runs it on its I/O thread for
// every configuration request. The first two bytes choose the code (from the codes a camera
// knows), the rest is the document. A document is never accepted when it is larger or nested
// deeper than the camera parses.

#include "camsim/ConfigValidator.h"
#include "platform/DocumentBounds.h"

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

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
    return 0;
}
