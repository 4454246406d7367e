#pragma once
// The read-back of a configuration section: each document the camera accepted is read back
// with its section's read code (docs/protocol.md, "Read-back") and compared attribute by
// attribute with the text that was sent. Passwords are never read back: a new account
// password is proven by a login with it instead.
//
// Thread: the worker that sent the section (every read waits, bounded, for its reply).

#include "access/CommandOutcome.h"
#include "config/ConfigTransport.h"
#include "config/SectionDocuments.h"

#include <span>
#include <string>
#include <string_view>

namespace vx::config {

// The read code of a sent document: the section read of its code, or of its code's second
// document root (the playback volume travels as a "MediaConfig" document with code 522).
int ReadCodeOf(const SectionDocument& document);

// The document's root element name ("" when the text starts with none).
std::string_view DocumentRoot(std::string_view text);

struct ReadBackResult {
    vx::access::Verification verification = vx::access::Verification::NotRead;
    std::string differing; // Differs: the first attribute that differs
};

// Reads every document of `written` back (in order) and compares; the first that differs or
// goes unanswered decides. An account document is then proven by a login with its password.
ReadBackResult ReadBackDocuments(const RunContext& run, const DevicePtr& device,
                                 std::span<const SectionDocument> written);

} // namespace vx::config
