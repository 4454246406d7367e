// The depth and size scan that guards every XML parse of the tool and of the simulator: it must
// refuse what TinyXML would nest deeply, however the nesting is dressed up, and let every real
// document through.

#include "platform/DocumentBounds.h"

#include <gtest/gtest.h>

#include <string>

namespace vx::platform {
namespace {

// Builds depth opening tags followed by depth closing tags, so nested(2) is "<a><a></a></a>";
// passing other tags, or an empty close, lets cases dress up the nesting or leave it unclosed.
std::string nested(size_t depth, const std::string& open = "<a>", const std::string& close = "</a>")
{
    std::string text;
    for (size_t i = 0; i < depth; ++i)
        text += open;
    for (size_t i = 0; i < depth; ++i)
        text += close;
    return text;
}

TEST(DocumentBounds, DepthAndSizeOfDocuments)
{
    // The insert offset 3 * n is n times the length of "<a>", which lands right after the n-th
    // opening tag, so a "<b/>" there sits one level below the innermost <a>: after
    // MaxDocumentDepth - 1 opens it is exactly at the limit, after MaxDocumentDepth it is one
    // beyond, so an empty element counts as a level.
    const struct Case {
        const char* what;
        std::string text;
        // The size limit is inclusive: 4096 bytes pass a 4096 limit and 4097 are TooLarge; the
        // flood is cut to exactly 65536 bytes (21800 opens take 65400, the other 136 are 34
        // closing tags), so it must fail on depth, not on size.
        size_t maxBytes;
        DocumentBound expected;
    } cases[] = {
        {"media configuration reply",
         "<MediaConfig><Video><Overlay Enable=\"1\"><TimeOverlay PosX=\"1\" /><TitleOverlay Title=\"41\" />"
         "</Overlay></Video></MediaConfig>",
         65536, DocumentBound::Within},
        {"declaration and comment", "<?xml version=\"1.0\"?><!-- <a><a> --><RESPONSE_PARAM Code=\"1\" />", 4096,
         DocumentBound::Within},
        {"nesting at the limit", nested(MaxDocumentDepth), 65536, DocumentBound::Within},
        {"an empty element at the limit", nested(MaxDocumentDepth - 1).insert(3 * (MaxDocumentDepth - 1), "<b/>"),
         65536, DocumentBound::Within},
        {"an empty element one level beyond", nested(MaxDocumentDepth).insert(3 * MaxDocumentDepth, "<b/>"), 65536,
         DocumentBound::TooDeep},
        {"an element broken in its attributes one level beyond",
         nested(MaxDocumentDepth).insert(3 * MaxDocumentDepth, "<b\xff" "3\" />"), 65536, DocumentBound::TooDeep},
        {"one level beyond the limit", nested(MaxDocumentDepth + 1), 65536, DocumentBound::TooDeep},
        {"the flood: 21800 levels in 64 KiB", nested(21800).substr(0, 65536), 65536, DocumentBound::TooDeep},
        {"runs of stray '<' before unclosed elements", std::string(1000, '<') + nested(40, "<b x='1'>", ""), 65536, DocumentBound::TooDeep},
        {"siblings are not depth", [] {
             // A thousand sibling pairs under one root never go past depth 2, so a document with
             // many elements but little nesting passes.
             std::string t = "<root>";
             for (int i = 0; i < 1000; ++i)
                 t += "<item a=\"1\"></item><empty/>";
             return t + "</root>";
         }(), 65536, DocumentBound::Within},
        {"self-closing with a slash in a quoted value", nested(40, "<a href=\"x/\">"), 65536, DocumentBound::TooDeep},
        {"'/>' hidden in a quoted value", nested(40, "<a v=\"/>\">"), 65536, DocumentBound::TooDeep},
        {"'>' inside a quoted value", "<a v='>'><b v=\"<c>\"/></a>", 100, DocumentBound::Within},
        {"quote inside an unquoted value hides nothing", "<a v=x\">" + nested(40) + "<z v=\"\"/></a>", 65536,
         DocumentBound::TooDeep},
        {"unknown construct ends at its first '>'", "<1 a=\"" + nested(40) + "\">", 65536, DocumentBound::TooDeep},
        {"end tags below the root do not buy depth", std::string("</a></a></a></a>") + nested(MaxDocumentDepth + 1),
         65536, DocumentBound::TooDeep},
        {"size at the kind's limit", std::string(4096, ' '), 4096, DocumentBound::Within},
        {"one byte beyond the kind's limit", std::string(4097, ' '), 4096, DocumentBound::TooLarge},
        {"empty", "", 10, DocumentBound::Within},
    };
    // c.what names the failing case in the test output.
    for (const Case& c : cases)
        EXPECT_EQ(CheckDocumentBounds(c.text, c.maxBytes), c.expected) << c.what;
}

TEST(DocumentBounds, CommentsAndCdataHoldNoElements)
{
    // Forty levels inside a comment or a CDATA section count as no depth at all.
    EXPECT_EQ(CheckDocumentBounds("<!--" + nested(40) + "-->", 65536), DocumentBound::Within);
    EXPECT_EQ(CheckDocumentBounds("<![CDATA[" + nested(40) + "]]>", 65536), DocumentBound::Within);
    // The third argument replaces MaxDocumentDepth: three levels are too deep for a limit of 2.
    EXPECT_EQ(CheckDocumentBounds(nested(3), 65536, 2), DocumentBound::TooDeep) << "the caller's own limit";
}

} // namespace
} // namespace vx::platform
