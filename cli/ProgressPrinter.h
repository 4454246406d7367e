#pragma once
// What the runner says on standard error while a command runs: one line per camera step that
// changes, taken from the engine's step events (never from the rows' status texts), the
// window's messages and answered questions, and (--json) each camera's outcome at the end.
//
// A step prints when it starts and when it is done. A countdown (Waiting, with the seconds
// left) prints at most once between them when standard error is a file or a pipe, so a log
// holds at most two lines per camera and step; on a terminal it updates one line in place.
// The same state reported again (a second "done", the same second of a countdown) prints
// nothing. A step started again after it was done (a section sent once more) says which
// attempt it is when it starts and when it is done, so no line repeats.
//
// Lives on the runner's main thread, which receives the events.

#include "access/CommandOutcome.h"

#include <QJsonObject>
#include <QString>

#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace vx::cli {

enum class ProgressForm { Lines, Json, Quiet };

class ProgressPrinter final {
public:
    // `terminal`: standard error is a terminal (countdowns update in place).
    ProgressPrinter(ProgressForm form, std::FILE* err, bool terminal);
    ~ProgressPrinter();
    ProgressPrinter(const ProgressPrinter&) = delete;
    ProgressPrinter& operator=(const ProgressPrinter&) = delete;

    // One step event of the camera `device` (the key: a step is tracked per camera); the
    // serial number and address as the row holds them now (UTF-8).
    void step(const void* device, const std::string& serial, const std::string& address, const std::string& name,
              vx::access::StepState state, int remainingSeconds);
    // What the window shows in a message box: said in every form (it may be why nothing ran).
    void message(const QString& text);
    // A question of the engine with the answer given; `known` false: the runner had no answer.
    void question(const QString& text, bool yes, bool known);
    // One camera's outcome at the command's end (--json only).
    void outcome(const std::string& serial, const std::string& address, const std::string& outcome,
                 const std::string& reason, const std::string& failedStep, const std::string& verified);

    // The station mode's count: cameras seen, done and failed. On a terminal one line updated
    // in place; with --json an object; nothing in a log (each unit's own line says it).
    void count(size_t seen, size_t done, size_t failed);
    // Ends a line left open for updates, so a plain line can follow.
    void closeOpenLine();

private:
    struct Tracked {
        vx::access::StepState last = vx::access::StepState::Done;
        bool seen = false;
        int starts = 0;
        int shownSeconds = -1;
        bool passShown = false; // this pass (since its start) has a line already
    };
    using Key = std::pair<const void*, std::string>;

    // A line of text. A line of the step `stepKey` replaces that step's open countdown line;
    // `leaveOpen` (a countdown on a terminal) leaves the line unended for the next to replace.
    void writeLine(const std::string& text, const Key* stepKey = nullptr, bool leaveOpen = false);
    void writeJson(QJsonObject object);

    const ProgressForm m_form;
    std::FILE* const m_err;
    const bool m_terminal;
    std::map<Key, Tracked> m_steps;
    std::optional<Key> m_open; // the terminal line a countdown updates in place
    std::optional<std::array<size_t, 3>> m_lastCount;
};

// The form --quiet and --json ask for.
ProgressForm ProgressFormOf(bool quiet, bool json);

// A JSON object as one line's text: compact, with DEL and the C1 controls escaped too, so a
// camera's text cannot steer a terminal that shows the line.
std::string JsonLine(const QJsonObject& object);

} // namespace vx::cli
