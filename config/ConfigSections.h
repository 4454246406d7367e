#pragma once
// The configuration sections: for each its command code, document root, reply flag (which is
// also its identity), status label, buffer size for the printed document, what follows an
// accepted reply, where its apply flag lies in the settings block and its document builder.
// The first 21 are the editor's sections; product name and speaker/light ageing are sent by
// the batch device settings.

#include "config/ReplyFlags.h"
#include "config/SectionDocuments.h"
#include "settings/ConfigSettings.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vx::config {

enum class AfterSuccess {
    None,
    Countdown,        // the camera restarts its media process: 20 s countdown
    RebootCountdown,  // Ethernet: reboot, countdown, the row shows the new address
};

struct ConfigSection {
    ReplyFlag flag;
    int code;
    const char* root;
    uint32_t label;  // string id
    size_t bufferSize;
    AfterSuccess after;
    // The section's apply flag in the block; null for the two batch documents.
    const int32_t* (*applyFlag)(const vx::settings::ConfigSettings&);
    SectionBuilder build;
};

// All 23 sections in reply-flag order.
std::span<const ConfigSection> ConfigSections();
const ConfigSection& SectionOf(ReplyFlag flag);
// The section whose document root (case as written) or decimal code is `name`; null if none.
const ConfigSection* FindSection(std::string_view name);

// The order in which a run sends the editor's sections.
std::span<const ReplyFlag> ApplyOrder();

// True when the section's apply flag equals 1.
bool SectionApplied(const vx::settings::ConfigSettings& block, const ConfigSection& section);
// Sets the section's apply flag in `block` to 1 or 0; false for a section without one.
bool SetSectionApplied(vx::settings::ConfigSettings& block, const ConfigSection& section, bool applied);

// The section's documents, printed in full (not yet cut to the buffer).
SectionDocuments BuildSection(const vx::settings::ConfigSettings& block, const ConfigSection& section);

} // namespace vx::config
