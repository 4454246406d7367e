/*
 * Turns the engine's step events, messages, questions, outcomes and station counts into text lines
 * or JSON objects on standard error. m_steps keeps one Tracked per camera and step name, and step
 * uses it to print an event only when it says something the last one did not. m_open names the
 * single terminal line that is left unended. The next line with the same key overwrites it with a
 * carriage return and erase-to-end-of-line, and any other output ends it first; the destructor
 * also ends it.
 */
#include "cli/ProgressPrinter.h"

#include "cli/PrintableText.h"

#include <QDateTime>
#include <QJsonDocument>

namespace vx::cli {
namespace {

using vx::access::StepState;

// A value outside the three named states falls through to "unknown".
const char* StateName(StepState state)
{
    switch (state) {
    case StepState::Started:
        return "started";
    case StepState::Waiting:
        return "waiting";
    case StepState::Done:
        return "done";
    }
    return "unknown";
}

std::string Clock() { return QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss")).toStdString(); }

} // namespace

ProgressForm ProgressFormOf(bool quiet, bool json)
{
    // --quiet wins when both are given.
    return quiet ? ProgressForm::Quiet : json ? ProgressForm::Json : ProgressForm::Lines;
}

std::string JsonLine(const QJsonObject& object)
{
    const QByteArray compact = QJsonDocument(object).toJson(QJsonDocument::Compact);
    std::string line;
    line.reserve(static_cast<size_t>(compact.size()));
    char escape[8];
    for (qsizetype i = 0; i < compact.size(); ++i) {
        const auto byte = static_cast<unsigned char>(compact[i]);
        // QJsonDocument escapes the C0 controls; DEL and U+0080..U+009F (C2 80..C2 9F) pass.
        if (byte == 0x7F) {
            line += "\\u007f";
        } else if (byte == 0xC2 && i + 1 < compact.size() && static_cast<unsigned char>(compact[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(compact[i + 1]) <= 0x9F) {
            std::snprintf(escape, sizeof escape, "\\u00%02x", static_cast<unsigned char>(compact[++i]));
            line += escape;
        } else {
            line += static_cast<char>(byte);
        }
    }
    return line;
}

ProgressPrinter::ProgressPrinter(ProgressForm form, std::FILE* err, bool terminal)
    : m_form(form), m_err(err), m_terminal(terminal)
{
}

ProgressPrinter::~ProgressPrinter() { closeOpenLine(); }

void ProgressPrinter::step(const void* device, const std::string& serial, const std::string& address,
                           const std::string& name, StepState state, int remainingSeconds)
{
    // Quiet returns before tracking, so steps seen while quiet leave no state behind.
    if (m_form == ProgressForm::Quiet)
        return;
    const Key key{device, name};
    // A new key starts unseen, with last Done, zero starts and no seconds shown.
    Tracked& t = m_steps[key];
    // What this event says that the last one of the step did not; nothing means no line.
    bool show = false;
    switch (state) {
    case StepState::Started:
        // Each start counts an attempt and forgets the shown second, so a new pass prints its
        // countdown afresh.
        ++t.starts;
        t.shownSeconds = -1;
        t.passShown = show = true;
        break;
    case StepState::Waiting:
        // On a terminal or in JSON, each new second shows: Waiting 30, 30, 29 prints 30 and 29. In
        // a log, a Waiting prints only while passShown is false; Done clears it, while Started and
        // Waiting set it.
        if (m_form == ProgressForm::Json || m_terminal)
            show = !(t.seen && t.last == StepState::Waiting && t.shownSeconds == remainingSeconds);
        else
            show = !t.passShown; // a log gets the countdown's start once, then its end
        t.passShown = true;
        break;
    case StepState::Done:
        // A repeated Done prints nothing, but a Done after any other state prints, even with no
        // Started before it.
        show = !(t.seen && t.last == StepState::Done);
        t.passShown = false;
        break;
    }
    t.seen = true;
    t.last = state;
    if (!show)
        return;
    // The second is recorded only when shown, so a skipped duplicate does not change what the next
    // Waiting is compared with.
    if (state == StepState::Waiting)
        t.shownSeconds = remainingSeconds;

    if (m_form == ProgressForm::Json) {
        QJsonObject object{{QStringLiteral("event"), QStringLiteral("step")},
                           {QStringLiteral("serial"), QString::fromStdString(serial)},
                           {QStringLiteral("address"), QString::fromStdString(address)},
                           {QStringLiteral("step"), QString::fromStdString(name)},
                           {QStringLiteral("state"), QString::fromLatin1(StateName(state))}};
        if (state == StepState::Waiting)
            object.insert(QStringLiteral("seconds"), remainingSeconds);
        // From the second start on, both Started and Done carry the attempt number, for example
        // attempt 2.
        if (state != StepState::Waiting && t.starts > 1)
            object.insert(QStringLiteral("attempt"), t.starts);
        writeJson(object);
        return;
    }
    std::string text = Clock() + " " + PrintableText(serial) + " " + PrintableText(address) + " " +
                       PrintableText(name) + " " + StateName(state);
    if (state != StepState::Waiting && t.starts > 1)
        text += " (attempt " + std::to_string(t.starts) + ")";
    if (state == StepState::Waiting)
        text += " " + std::to_string(remainingSeconds) + "s";
    // Only a countdown on a terminal stays open, so the step's next line overwrites it in place.
    writeLine(text, &key, m_terminal && state == StepState::Waiting);
}

void ProgressPrinter::message(const QString& text)
{
    if (m_form == ProgressForm::Json)
        writeJson({{QStringLiteral("event"), QStringLiteral("message")}, {QStringLiteral("text"), text}});
    else
        writeLine(PrintableText(text));
}

void ProgressPrinter::question(const QString& text, bool yes, bool known)
{
    if (m_form == ProgressForm::Json) {
        QJsonObject object{{QStringLiteral("event"), QStringLiteral("question")},
                           {QStringLiteral("text"), text},
                           {QStringLiteral("answer"), yes}};
        if (!known)
            object.insert(QStringLiteral("known"), false);
        writeJson(object);
    } else if (known) {
        writeLine(PrintableText(text) + (yes ? " yes" : " no"));
    } else {
        // Without an answer, the text form says the answer was no, whatever yes holds.
        writeLine("vexmund-cli: no answer for the question \"" + PrintableText(text) + "\"; answered no");
    }
}

void ProgressPrinter::outcome(const std::string& serial, const std::string& address, const std::string& outcome,
                              const std::string& reason, const std::string& failedStep, const std::string& verified)
{
    if (m_form != ProgressForm::Json)
        return;
    QJsonObject object{{QStringLiteral("event"), QStringLiteral("outcome")},
                       {QStringLiteral("serial"), QString::fromStdString(serial)},
                       {QStringLiteral("address"), QString::fromStdString(address)},
                       {QStringLiteral("outcome"), QString::fromStdString(outcome)},
                       {QStringLiteral("reason"), QString::fromStdString(reason)},
                       {QStringLiteral("failed_step"), QString::fromStdString(failedStep)}};
    // As in the record: true, false, or null where nothing was read back.
    object.insert(QStringLiteral("verified"), verified.empty() ? QJsonValue() : QJsonValue(verified == "true"));
    writeJson(object);
}

void ProgressPrinter::writeLine(const std::string& text, const Key* stepKey, bool leaveOpen)
{
    // \r goes back to the line start and \x1b[K erases the rest, so 10s followed by 9s leaves no
    // stray character.
    if (m_open && stepKey && *m_open == *stepKey) {
        // The step's open countdown line is replaced by its next line (clearing what was longer).
        std::fprintf(m_err, "\r%s\x1b[K", text.c_str());
    } else {
        // Any other line first ends an open countdown or count line, so the two never share a
        // line.
        closeOpenLine();
        std::fputs(text.c_str(), m_err);
    }
    if (leaveOpen && stepKey) {
        m_open = *stepKey;
    } else {
        std::fputc('\n', m_err);
        m_open.reset();
    }
    // Flushed after every line, so a reader at the other end of a pipe sees progress as it
    // happens.
    std::fflush(m_err);
}

void ProgressPrinter::count(size_t seen, size_t done, size_t failed)
{
    // The same count again (a search that found nothing new) says nothing new.
    const std::array<size_t, 3> now{seen, done, failed};
    // The last count is kept in every form, but only JSON, or Lines on a terminal, prints it.
    if (m_lastCount == now)
        return;
    m_lastCount = now;
    if (m_form == ProgressForm::Json) {
        writeJson({{QStringLiteral("event"), QStringLiteral("count")},
                   {QStringLiteral("seen"), static_cast<qint64>(seen)},
                   {QStringLiteral("done"), static_cast<qint64>(done)},
                   {QStringLiteral("failed"), static_cast<qint64>(failed)}});
        return;
    }
    if (m_form != ProgressForm::Lines || !m_terminal)
        return;
    // The count has its own key, so each new count replaces the last one in place, and a step line
    // ends it first.
    static const Key countKey{nullptr, "station count"};
    writeLine("station: " + std::to_string(seen) + " seen, " + std::to_string(done) + " done, " +
                  std::to_string(failed) + " failed",
              &countKey, true);
}

void ProgressPrinter::writeJson(QJsonObject object)
{
    // A JSON object must start on a fresh line, so an open countdown or count line is ended first.
    closeOpenLine();
    std::fprintf(m_err, "%s\n", JsonLine(object).c_str());
    std::fflush(m_err);
}

void ProgressPrinter::closeOpenLine()
{
    if (!m_open)
        return;
    std::fputc('\n', m_err);
    std::fflush(m_err);
    m_open.reset();
}

} // namespace vx::cli
