#pragma once
// The road of one configuration section to one camera: the login before a run, the send of
// the section's documents, the wait for the camera's reply flag, and the restart countdown
// that follows the sections after which the camera restarts. Every step shows its progress in
// the device's status column (row updates) and every pause ends early when the run stops.
//
// The pauses of a run's thread keep to one schedule (platform/WaitSchedule.h): each ends at a
// deadline counted from the one before, so that a late wake-up on a loaded machine is taken
// out of the next pause instead of adding up over the hundred-odd pauses of a run. The
// camera's own time (the login, the read-back, the restart) moves the schedule, never
// shortens the pauses after it.
//
// Threads: a run's worker thread per device; the reply callback writes the flags the waits
// poll. The login goes through the access layer's login service (a direct login), whose
// outcome the worker polls.

#include "access/CommandOutcome.h"
#include "config/ConfigSections.h"
#include "device/DeviceRecord.h"
#include "platform/WaitSchedule.h"

#include <QString>

#include <optional>
#include <string>
#include <stop_token>

namespace vx::access {
class DeviceAccess;
}

namespace vx::config {

inline constexpr uint32_t ReplyWaitMs = 30000;
inline constexpr uint32_t ReplyPollMs = 1000;
inline constexpr uint32_t LabelPauseMs = 1000;
inline constexpr uint32_t LoginWaitMs = 45000;
inline constexpr int RestartCountdownSeconds = 20;

struct RunContext {
    vx::access::DeviceAccess& access;
    // The run's own copy of the settings block, taken when the run started.
    const vx::settings::ConfigSettings& block;
    std::stop_token stop;
    // The command whose steps these are (a configuration run, or a device setting).
    vx::access::CommandKind kind = vx::access::CommandKind::ConfigRun;
    // The schedule of the pauses of the thread this context belongs to; it starts with the
    // context. Mutable: the context is handed on as const, its pauses still move the schedule.
    mutable vx::platform::WaitSchedule waits{};
};

// 0 logged in, -1 no device, -2 login refused, failed or not answered within 45 s.
int ConfigLogin(const RunContext& run, const DevicePtr& device);

// What became of one section on one camera.
struct SectionResult {
    bool accepted = false; // the camera accepted the section's documents
    // With the read-back on: each accepted document read back and compared (Verified), or the
    // first attribute that read back different (Differs, `differing`), or no answer.
    vx::access::Verification verification = vx::access::Verification::NotRead;
    std::string differing;

    bool readBackFailed() const
    {
        return verification == vx::access::Verification::Differs ||
               verification == vx::access::Verification::Unanswered;
    }
    // Accepted and, where it was read back, read back equal.
    bool succeeded() const { return accepted && !readBackFailed(); }
};

// Sends the section's documents and waits for the reply. The Clock section waits for its
// reply even when the send was refused; the Volume section sends only the documents its
// switches enable. With the read-back on, every accepted document is read back (before a
// restart that follows it) and compared with what was sent; a difference shows
// "写入成功，回读不一致: ATTRIBUTE" in the row. The section's step events (started, waiting
// with the seconds left, done) go to the window beside the row's texts.
SectionResult SendConfigSection(const RunContext& run, const DevicePtr& device, const ConfigSection& section);

// Polls the flag once a second for at most 30 s, counting the seconds in the row, and ends
// with the label followed by "成功" or "失败".
void WaitConfigReply(const RunContext& run, const DevicePtr& device, ReplyFlag flag, const QString& label);

// The camera's own answer to a section, as an outcome carries it: the refusal's signed reply
// code, or nothing when the camera accepted or never answered.
std::optional<int> ReplyAnswer(const DeviceRecord& device, const ConfigSection& section);

// The 20 s in which the camera restarts, counted in the row, from the call on.
void RestartCountdown(const RunContext& run, const DevicePtr& device, const QString& label);

} // namespace vx::config
