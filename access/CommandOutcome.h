#pragma once
// What a command did to each camera it was given, as data. Every command collects one outcome
// per camera in an OutcomeLedger while it runs, reports the steps of each camera as they start,
// wait and end (CommandStepEvent), and announces its end with the whole list
// (CommandEndedEvent). The window renders outcomes into the status texts it has always shown;
// the station runner records them. Nothing else reads a status text to learn what happened.
//
// Threads: a ledger is written by the command's own threads (worker, callbacks, UI timers) and
// read at the end; its lock guards every entry. The events are posted to the window's event
// target and carry shared records.

#include "access/WindowEvents.h"
#include "device/DeviceRecord.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::access {

class WindowPort;

// The commands that report outcomes.
enum class CommandKind : int32_t {
    AddressChange,
    AllNetwork,
    TimeSync,
    Reboot,
    SimpleRestore,
    FullRestore,
    Upload,
    DeviceSetting,
    Upgrade,
    ConfigRun,
    ImageTestAddressing,
};

enum class OutcomeResult : int32_t { Succeeded, Failed, Skipped };

// Why a camera was skipped, or why a success needed no change.
enum class OutcomeReason : int32_t { None, NotFound, Conflict, NotSupported, NoSession, Already };

// The record's spelling of a reason ("not-supported", ...); empty for None.
std::string_view ReasonName(OutcomeReason reason);

// Whether an accepted change was proven by reading it back through a separate request.
//   NotRead     nothing was read back: the change was not accepted, or the command has no
//               read-back (the record's `verified` is null)
//   Verified    read back equal to what was asked (true)
//   Differs     read back different: `differing` names the first attribute that differs (false)
//   Unanswered  the read-back request got no usable answer (false)
//   Pending     the camera is restarting; the read-back follows when it is back (a
//               CommandVerifiedEvent carries the final outcome)
enum class Verification : int32_t { NotRead, Verified, Differs, Unanswered, Pending };

struct CommandOutcome {
    DevicePtr device;
    OutcomeResult result = OutcomeResult::Failed;
    OutcomeReason reason = OutcomeReason::None;
    // The step or section that failed: a section's document root, an upgrade's pipeline step.
    std::string step;
    // The camera's own answer where there is one: the SDK's error or the reply's code.
    std::optional<int> answer;
    Verification verification = Verification::NotRead;
    // The first attribute read back different ("Overlay.Transparency", "IPAddress").
    std::string differing;
    // What the camera's protocol could not carry: whole sections by their document root
    // ("MiscConfig"), single attributes by their path ("Overlay.Transparency"). An ONVIF
    // device's configuration run lists them; a success that left something out has the
    // reason NotSupported.
    std::vector<std::string> unsupported;

    bool succeeded() const { return result == OutcomeResult::Succeeded; }
    bool pending() const { return verification == Verification::Pending; }
};

// Step names shared by several commands.
namespace steps {
inline constexpr std::string_view Login = "login";
inline constexpr std::string_view NoAnswer = "no-answer";
// A camera's address: no free one to give, or the change the camera refused.
inline constexpr std::string_view NoFreeAddress = "no-free-address";
inline constexpr std::string_view Modify = "modify";
// The read-back of an accepted change.
inline constexpr std::string_view Verify = "verify";
} // namespace steps

// The outcomes of one command, one per device it was given, in that order. The first verdict
// for a device holds: a later one (a late reply after the wait gave up) never turns a recorded
// failure into a success, nor the reverse.
class OutcomeLedger final {
public:
    OutcomeLedger(CommandKind kind, const std::vector<DevicePtr>& devices);

    CommandKind kind() const { return m_kind; }

    // Each returns false when the device is not one of the command's or already has a verdict.
    bool succeed(const DevicePtr& device, OutcomeReason reason = OutcomeReason::None);
    bool fail(const DevicePtr& device, std::string_view step, std::optional<int> answer = std::nullopt);
    bool skip(const DevicePtr& device, OutcomeReason reason);
    // A success proven by its read-back.
    bool verified(const DevicePtr& device, OutcomeReason reason = OutcomeReason::None);
    // An accepted change whose read-back differs at `attribute` (Differs), or, with an empty
    // attribute, whose read-back went unanswered (Unanswered): a failure at `step`.
    bool differs(const DevicePtr& device, std::string_view step, std::string_view attribute);
    // An accepted change whose read-back follows the camera's restart.
    bool pendingVerification(const DevicePtr& device);
    // Records a decided outcome as it stands (a verifier that completed a pending one).
    bool record(CommandOutcome outcome);
    // Every outcome; a device without a verdict failed at `undecidedStep`.
    std::vector<CommandOutcome> outcomes(std::string_view undecidedStep = steps::NoAnswer) const;

private:
    void add(const DevicePtr& device);
    bool decide(const DevicePtr& device, CommandOutcome outcome);

    const CommandKind m_kind;
    mutable std::mutex m_lock;
    std::vector<CommandOutcome> m_outcomes;
    std::vector<bool> m_decided;
};

// The end of a command with every camera's outcome (posted before the command gives the
// controls back, so a receiver has it when the controls return).
inline constexpr int MsgCommandEnded = 2150;
class CommandEndedEvent final : public WindowNotification {
public:
    CommandEndedEvent(CommandKind kind, std::vector<CommandOutcome> outcomes)
        : WindowNotification(MsgCommandEnded), m_kind(kind), m_outcomes(std::move(outcomes)) {}
    static QEvent::Type type() { return WindowEventType(MsgCommandEnded); }
    CommandKind kind() const { return m_kind; }
    const std::vector<CommandOutcome>& outcomes() const { return m_outcomes; }

private:
    CommandKind m_kind;
    std::vector<CommandOutcome> m_outcomes;
};

// One camera's step: started, waiting (with the seconds it may still wait) or done.
inline constexpr int MsgCommandStep = 2151;
enum class StepState : int32_t { Started, Waiting, Done };
class CommandStepEvent final : public WindowNotification {
public:
    CommandStepEvent(CommandKind kind, DevicePtr device, std::string step, StepState state, int remainingSeconds)
        : WindowNotification(MsgCommandStep)
        , m_kind(kind)
        , m_device(std::move(device))
        , m_step(std::move(step))
        , m_state(state)
        , m_remaining(remainingSeconds)
    {
    }
    static QEvent::Type type() { return WindowEventType(MsgCommandStep); }
    CommandKind kind() const { return m_kind; }
    const DevicePtr& device() const { return m_device; }
    const std::string& step() const { return m_step; }
    StepState state() const { return m_state; }
    int remainingSeconds() const { return m_remaining; }

private:
    CommandKind m_kind;
    DevicePtr m_device;
    std::string m_step;
    StepState m_state;
    int m_remaining;
};

// A pending verification has ended: the camera's final outcome (verified, or the read-back's
// failure), posted after the command's end, when the camera is back or its wait ran out.
inline constexpr int MsgCommandVerified = 2152;
class CommandVerifiedEvent final : public WindowNotification {
public:
    CommandVerifiedEvent(CommandKind kind, CommandOutcome outcome)
        : WindowNotification(MsgCommandVerified), m_kind(kind), m_outcome(std::move(outcome)) {}
    static QEvent::Type type() { return WindowEventType(MsgCommandVerified); }
    CommandKind kind() const { return m_kind; }
    const CommandOutcome& outcome() const { return m_outcome; }

private:
    CommandKind m_kind;
    CommandOutcome m_outcome;
};

// Posting to the port's event target; nothing happens without one.
void PostCommandEnded(WindowPort& port, const OutcomeLedger& ledger,
                      std::string_view undecidedStep = steps::NoAnswer);
void PostCommandStep(WindowPort& port, CommandKind kind, const DevicePtr& device, std::string_view step,
                     StepState state, int remainingSeconds = 0);
void PostCommandVerified(WindowPort& port, CommandKind kind, CommandOutcome outcome);

} // namespace vx::access
