#include "batch/ReadBackVerdict.h"

#include "access/ReadBack.h"
#include "access/ReadBackText.h"
#include "platform/DocumentBounds.h"
#include "resources/StringTables.h"

#include <tinyxml.h>

namespace vx::batch {

std::optional<std::string> RootAttribute(const vx::access::ReadAnswer& answer, const char* root,
                                         const char* attribute)
{
    if (!answer.usable())
        return std::nullopt;
    // Checked before parsing: the reply is the camera's, and a deep document costs TinyXML dearly.
    if (vx::platform::CheckDocumentBounds(answer.text, MaxReadBackDocumentBytes) !=
        vx::platform::DocumentBound::Within)
        return std::nullopt;
    TiXmlDocument document;
    document.Parse(answer.text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    const TiXmlElement* element = document.Error() ? nullptr : document.RootElement();
    if (!element || !element->Value() || std::string_view(element->Value()) != root)
        return std::nullopt;
    const char* value = element->Attribute(attribute);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

bool RecordVerdict(vx::access::OutcomeLedger& ledger, const DevicePtr& device, const ReadBackVerdict& verdict)
{
    if (verdict.isVerified())
        return ledger.verified(device);
    const std::string_view attribute =
        verdict.verification == vx::access::Verification::Differs ? std::string_view(verdict.attribute) : "";
    return ledger.differs(device, vx::access::steps::Verify, attribute);
}

QString VerdictText(const ReadBackVerdict& verdict, uint32_t successText)
{
    if (verdict.isVerified())
        return vx::res::LoadText(successText);
    return vx::access::ReadBackFailureText(
        verdict.verification == vx::access::Verification::Differs ? std::string_view(verdict.attribute) : "");
}

} // namespace vx::batch
