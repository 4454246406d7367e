// Reading device XML: elements found by namespace URI whatever the prefix, and the size and
// depth bounds checked before any tree is built.
#include "sdk/onvif/OnvifNamespaces.h"
#include "sdk/onvif/XmlTree.h"

#include <gtest/gtest.h>

namespace vx::onvif {
namespace {

// Model must be found in the device namespace however the URI is bound. It must not be found when
// the usual prefix is bound to another URI or to none.
TEST(OnvifXmlTree, MatchesByNamespaceUriNotByPrefix)
{
    const struct {
        const char* name;
        const char* xml;
        bool found;
    } cases[] = {
        {"usual prefixes",
         "<tds:R xmlns:tds='http://www.onvif.org/ver10/device/wsdl'><tds:Model>M1</tds:Model></tds:R>", true},
        {"other prefix", "<ns7:R xmlns:ns7='http://www.onvif.org/ver10/device/wsdl'><ns7:Model>M1</ns7:Model></ns7:R>",
         true},
        {"default namespace", "<R xmlns='http://www.onvif.org/ver10/device/wsdl'><Model>M1</Model></R>", true},
        {"declared on the child", "<R><d:Model xmlns:d='http://www.onvif.org/ver10/device/wsdl'>M1</d:Model></R>", true},
        {"usual prefix, other namespace",
         "<tds:R xmlns:tds='http://example.com/other'><tds:Model>M1</tds:Model></tds:R>", false},
        {"no namespace", "<R><Model>M1</Model></R>", false},
        {"inner redeclaration hides the outer one",
         "<R xmlns:t='http://www.onvif.org/ver10/device/wsdl'><X xmlns:t='urn:x'><t:Model>M1</t:Model></X></R>", false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        OnvifResult<XmlDocument> parsed = ParseXml(item.xml);
        ASSERT_TRUE(parsed.ok()) << parsed.error.describe();
        pugi::xml_node parent = parsed.value.root();
        // This case is picked by its name starting with inner. Its parent is the X element, where
        // t is rebound to urn:x, so renaming the case changes what is tested.
        if (std::string_view(item.name).starts_with("inner"))
            parent = FirstElement(parent);
        const pugi::xml_node model = Child(parent, ns::Device, "Model");
        EXPECT_EQ(static_cast<bool>(model), item.found);
        if (item.found) {
            EXPECT_EQ(TrimmedText(model), "M1");
        }
    }
}

// The text is trimmed of its surrounding spaces, and the prefix is resolved against the node's
// in-scope declarations. prefixed() then writes ter, not the reply's e.
TEST(OnvifXmlTree, ResolvesQNamesInText)
{
    OnvifResult<XmlDocument> parsed =
        ParseXml("<v xmlns:e='http://www.onvif.org/ver10/error'> e:NotAuthorized </v>");
    ASSERT_TRUE(parsed.ok());
    const QualifiedName name = ResolveQName(parsed.value.root(), TrimmedText(parsed.value.root()));
    EXPECT_EQ(name, (QualifiedName{ns::Error, "NotAuthorized"}));
    EXPECT_EQ(name.prefixed(), "ter:NotAuthorized");
}

// Builds depth nested a elements: depth opening tags, then depth closing tags, 3 and 4 characters
// each, so depth 10 gives 70 characters.
std::string nested(size_t depth)
{
    std::string xml;
    for (size_t i = 0; i < depth; ++i)
        xml += "<a>";
    for (size_t i = 0; i < depth; ++i)
        xml += "</a>";
    return xml;
}

// The depth limit is inclusive: MaxReplyDepth levels parse, and one more fails.
TEST(OnvifXmlTree, BoundsSizeAndDepthBeforeParsing)
{
    const struct {
        const char* name;
        std::string xml;
        OnvifStatus expected;
    } cases[] = {
        {"at the depth limit", nested(MaxReplyDepth), OnvifStatus::Ok},
        {"one past the depth limit", nested(MaxReplyDepth + 1), OnvifStatus::XmlTooDeep},
        {"10 000 deep", nested(10000), OnvifStatus::XmlTooDeep},
        {"10 000 deep, never closed", nested(10000).substr(0, 10000 * 3), OnvifStatus::XmlTooDeep},
        {"larger than the limit", "<a>" + std::string(MaxReplyBytes, 'x') + "</a>", OnvifStatus::ReplyTooLarge},
        {"not well-formed", "<a><b></a>", OnvifStatus::XmlMalformed},
        {"empty", "", OnvifStatus::XmlMalformed},
        {"text only", "hello", OnvifStatus::XmlMalformed},
    };
    // The never-closed case keeps only the first 30,000 characters, the 10,000 opening tags, and
    // still expects XmlTooDeep rather than XmlMalformed. The size case is MaxReplyBytes plus the
    // seven characters of its tags.
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(ParseXml(item.xml).error.status, item.expected);
    }
}

// The DOCTYPE declares e, yet the text reads back as the literal &e;, so the declared entity is
// neither expanded nor reported as an error.
TEST(OnvifXmlTree, DoesNotExpandDeclaredEntities)
{
    // pugixml keeps an entity it does not know as text; it never reads the DOCTYPE's entities.
    OnvifResult<XmlDocument> parsed = ParseXml("<!DOCTYPE r [<!ENTITY e \"expanded\">]><r>&e;</r>");
    ASSERT_TRUE(parsed.ok()) << parsed.error.describe();
    EXPECT_EQ(TrimmedText(parsed.value.root()), "&e;");
}

// true, 1, false and 0 give their value, with spaces trimmed. TRUE, yes and the empty string give
// the fallback, so matching is case-sensitive.
TEST(OnvifXmlTree, ReadsXsBooleans)
{
    const struct {
        const char* text;
        bool fallback;
        bool expected;
    } cases[] = {{"true", false, true}, {" 1 ", false, true}, {"false", true, false}, {"0", true, false},
                 {"TRUE", false, false}, {"yes", true, true}, {"", false, false}};
    for (const auto& item : cases)
        EXPECT_EQ(ParseXsBoolean(item.text, item.fallback), item.expected) << "'" << item.text << "'";
}

} // namespace
} // namespace vx::onvif
