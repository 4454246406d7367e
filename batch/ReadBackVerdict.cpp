/*
 * Turns a read-back verdict into the device's ledger outcome and its row text, and pulls one
 * attribute from the root of an answered read. RecordVerdict and VerdictText pass the differing
 * attribute's name only for a Differs verdict, so an unanswered verdict gives an empty name both
 * in the ledger and in the failure text.
 */
#include "batch/ReadBackVerdict.h"

#include "access/ReadBack.h"
#include "access/ReadBackText.h"
#include "access/ReplyDocuments.h"
#include "resources/StringTables.h"

namespace vx::batch {

std::optional<std::string> RootAttribute(const vx::access::ReadAnswer& answer, const char* root,
                                         const char* attribute)
{
    if (!answer.usable())
        return std::nullopt;
    // Bounded before parsing: the reply is the camera's, and a deep document costs TinyXML dearly.
    const auto values = vx::access::RootAttributes(answer.text.c_str(), root, {attribute}, MaxReadBackDocumentBytes);
    // Only this one attribute was asked for, so the first value is its own; a failed parse leaves
    // `values` empty and gives absent.
    return values ? values->front() : std::nullopt;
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
