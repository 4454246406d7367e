#pragma once
// What a camera accepts: each configuration code expects one document (root element) whose
// attribute values must be well formed and possible. The rules are a table per code
// (docs/camsim.md lists them); a refused document gets a reason for the test log.

#include <cstddef>
#include <string>

class TiXmlDocument;

namespace vx::camsim {

struct Verdict {
    bool accepted = false;
    std::string reason; // empty when accepted
};

// Codes whose text is not a document (version and cloud-ID requests, lock defaults, restore).
bool IsInformationCode(int code);
// Codes a camera knows at all; any other is refused.
bool IsKnownCode(int code);
// Codes of configuration documents: those with rules and those that take any document.
bool IsConfigurationCode(int code);
// The root element the rules of `code` expect, the first (index 0) or the second (index 1, only
// 522 has one); nullptr when the code has no such root (no rules, or no second root).
const char* DocumentRoot(int code, int index);

// The largest configuration document a camera parses (the largest real one is a few KiB).
constexpr size_t MaxConfigDocumentBytes = 32768;

// Parses text and checks it against the rules of code. On acceptance, document holds the tree.
// A text above MaxConfigDocumentBytes or nested deeper than platform::MaxDocumentDepth is
// refused without being parsed.
Verdict ValidateDocument(int code, const std::string& text, TiXmlDocument& document);

} // namespace vx::camsim
