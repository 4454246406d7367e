#pragma once
// The verdict on a change read back from a camera, shared by the maintenance commands that
// read their changes back: the clock after a time synchronisation (ClockReadBack.h) and the
// factory state after a restore (RestoredState.h). A verdict goes into the command's outcome
// and its row's text in one place, so every read-back reads the same to the window and the
// station runner.

#include "access/CommandOutcome.h"
#include "device/DeviceRecord.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vx::access {
struct ReadAnswer;
}

namespace vx::batch {

struct ReadBackVerdict {
    // Verified, Differs (`attribute` names what differs) or Unanswered.
    vx::access::Verification verification = vx::access::Verification::Unanswered;
    std::string attribute;

    static ReadBackVerdict verified() { return {vx::access::Verification::Verified, {}}; }
    static ReadBackVerdict differs(std::string_view attribute)
    {
        return {vx::access::Verification::Differs, std::string(attribute)};
    }
    static ReadBackVerdict unanswered() { return {}; }
    bool isVerified() const { return verification == vx::access::Verification::Verified; }
};

// The largest read-back document that is parsed (the media configuration is the longest).
inline constexpr size_t MaxReadBackDocumentBytes = 65536;

// The attribute of the root element of an answered read, when the root is named `root`;
// absent for an unusable answer, a text that is no XML, too long or too deep, another root or
// a missing attribute.
std::optional<std::string> RootAttribute(const vx::access::ReadAnswer& answer, const char* root,
                                         const char* attribute);

// Records the verdict as the device's outcome: verified, or a failure at step "verify" naming
// the differing attribute (empty when the read went unanswered). False when the device already
// had its outcome.
bool RecordVerdict(vx::access::OutcomeLedger& ledger, const DevicePtr& device, const ReadBackVerdict& verdict);

// The row's text for the verdict: the command's own success text when verified, else
// "写入成功，回读不一致: ATTRIBUTE" or "写入成功，回读无应答".
QString VerdictText(const ReadBackVerdict& verdict, uint32_t successText);

} // namespace vx::batch
