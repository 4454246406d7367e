// The progress printer without a camera: which step events become lines, in a log, on a
// terminal and as JSON.
#include "cli/ProgressPrinter.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <string>
#include <vector>

namespace vx::cli {
namespace {

using vx::access::StepState;

// One call to the printer's step. The camera number picks both the identity pointer and the serial
// "C<n>" and address "10.0.0.<n>" passed with it.
struct Event {
    int camera; // 1 or 2
    const char* step;
    StepState state;
    int seconds;
};

// What the printer writes for the events, the time of day taken out of each line.
std::string Printed(ProgressForm form, bool terminal, const std::vector<Event>& events)
{
    std::FILE* file = std::tmpfile();
    {
        // The printer lives in its own scope so it is destroyed before the file is read back.
        // Anything it writes or flushes on destruction is then part of the text.
        ProgressPrinter printer(form, file, terminal);
        // The printer tells cameras apart by these two addresses, not their values, which are
        // never read. Camera n always maps to the same pointer, so "the same step of two cameras"
        // really reaches it as two cameras.
        static const int cameras[2] = {};
        for (const Event& e : events)
            printer.step(&cameras[e.camera - 1], "C" + std::to_string(e.camera), "10.0.0." + std::to_string(e.camera),
                         e.step, e.state, e.seconds);
    }
    // Writing left the position at the end; reading starts from the beginning.
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(file);
    // "hh:mm:ss " at each line's start (after a newline or a carriage return).
    std::string plain;
    // This strips the time of day from Lines output only. JSON lines begin with '{' and have no
    // time of day.
    for (size_t i = 0; i < text.size(); ++i) {
        const bool lineStart = i == 0 || text[i - 1] == '\n' || text[i - 1] == '\r';
        // A line start counts as stamped when its third character is ':'. The 9 characters
        // "hh:mm:ss " are then skipped. For example, "12:03:45 C1 …" resumes at 'C'. The bound i +
        // 9 <= size keeps text[i + 2] inside the string.
        if (lineStart && form == ProgressForm::Lines && i + 9 <= text.size() && text[i + 2] == ':')
            i += 9;
        // After a skip, i can equal the size when a stamp ends the text.
        if (i < text.size())
            plain += text[i];
    }
    return plain;
}

// The repeated "waiting 20s" and the second "done" repeat the step's last state. The expected
// outputs show each only once, so an unchanged state prints nothing.
const std::vector<Event> Countdown = {
    {1, "Overlay", StepState::Started, 0},  {1, "Overlay", StepState::Waiting, 20},
    {1, "Overlay", StepState::Waiting, 20}, {1, "Overlay", StepState::Waiting, 19},
    {1, "Overlay", StepState::Waiting, 18}, {1, "Overlay", StepState::Done, 0},
    {1, "Overlay", StepState::Done, 0},
};

// Each case runs on a fresh printer and file, so no state carries between cases.
TEST(ProgressPrinter, EachFormPrintsTheStepsThatChange)
{
    const struct {
        const char* name;
        ProgressForm form;
        bool terminal;
        std::vector<Event> events;
        std::string printed;
    } cases[] = {
        {"a log gets a countdown's start and end", ProgressForm::Lines, false, Countdown,
         "C1 10.0.0.1 Overlay started\nC1 10.0.0.1 Overlay done\n"},
        {"a countdown without its start is said once", ProgressForm::Lines, false,
         {{1, "verify", StepState::Waiting, 9}, {1, "verify", StepState::Waiting, 8}, {1, "verify", StepState::Done, 0}},
         "C1 10.0.0.1 verify waiting 9s\nC1 10.0.0.1 verify done\n"},
        {"a terminal's countdown updates one line in place", ProgressForm::Lines, true, Countdown,
         "C1 10.0.0.1 Overlay started\nC1 10.0.0.1 Overlay waiting 20s\r"
         "C1 10.0.0.1 Overlay waiting 19s\x1b[K\rC1 10.0.0.1 Overlay waiting 18s\x1b[K\r"
         "C1 10.0.0.1 Overlay done\x1b[K\n"},
        {"another camera's line ends the open countdown first", ProgressForm::Lines, true,
         {{1, "Overlay", StepState::Waiting, 5}, {2, "Overlay", StepState::Started, 0}, {1, "Overlay", StepState::Done, 0}},
         "C1 10.0.0.1 Overlay waiting 5s\nC2 10.0.0.2 Overlay started\nC1 10.0.0.1 Overlay done\n"},
        {"a step sent again says its attempt", ProgressForm::Lines, false,
         {{1, "Encode", StepState::Started, 0}, {1, "Encode", StepState::Done, 0}, {1, "Encode", StepState::Started, 0},
          {1, "Encode", StepState::Done, 0}},
         "C1 10.0.0.1 Encode started\nC1 10.0.0.1 Encode done\nC1 10.0.0.1 Encode started (attempt 2)\n"
         "C1 10.0.0.1 Encode done (attempt 2)\n"},
        {"the same step of two cameras is two steps", ProgressForm::Lines, false,
         {{1, "reboot", StepState::Started, 0}, {2, "reboot", StepState::Started, 0}, {2, "reboot", StepState::Done, 0}},
         "C1 10.0.0.1 reboot started\nC2 10.0.0.2 reboot started\nC2 10.0.0.2 reboot done\n"},
        {"quiet prints nothing", ProgressForm::Quiet, false, Countdown, ""},
        {"JSON gets each second of a countdown once", ProgressForm::Json, false, Countdown,
         "{\"address\":\"10.0.0.1\",\"event\":\"step\",\"serial\":\"C1\",\"state\":\"started\",\"step\":\"Overlay\"}\n"
         "{\"address\":\"10.0.0.1\",\"event\":\"step\",\"seconds\":20,\"serial\":\"C1\",\"state\":\"waiting\",\"step\":\"Overlay\"}\n"
         "{\"address\":\"10.0.0.1\",\"event\":\"step\",\"seconds\":19,\"serial\":\"C1\",\"state\":\"waiting\",\"step\":\"Overlay\"}\n"
         "{\"address\":\"10.0.0.1\",\"event\":\"step\",\"seconds\":18,\"serial\":\"C1\",\"state\":\"waiting\",\"step\":\"Overlay\"}\n"
         "{\"address\":\"10.0.0.1\",\"event\":\"step\",\"serial\":\"C1\",\"state\":\"done\",\"step\":\"Overlay\"}\n"},
    };
    // The case's name is streamed so that a failure says which case broke.
    for (const auto& c : cases)
        EXPECT_EQ(Printed(c.form, c.terminal, c.events), c.printed) << c.name;
}

TEST(ProgressPrinter, JsonLinesEscapeEveryControlCharacter)
{
    // ESC, DEL and U+0080..U+009F (here U+009B, sent as UTF-8 bytes C2 9B) are all control
    // characters JsonLine must escape. The CJK text must pass through unescaped. The literal is
    // split so the hex escape \x9b does not absorb the following 'b'.
    const QJsonObject object{{QStringLiteral("text"), QString::fromUtf8("a\x1b[31m\x7f\xc2\x9b" "b 大门")}};
    const std::string line = JsonLine(object);
    EXPECT_EQ(line, "{\"text\":\"a\\u001b[31m\\u007f\\u009bb 大门\"}");
    // Still the same text for a reader of JSON.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object(), object);
}


// The station's count: one line updated in place on a terminal (a unit's own line closes it
// first), an object per change with --json, nothing in a log; the same count twice says nothing.
TEST(ProgressPrinter, StationCountUpdatesInPlaceOnATerminalOnly)
{
    // This repeats Printed without removing a time of day, since the expected count lines carry
    // none.
    const auto printed = [](ProgressForm form, bool terminal) {
        std::FILE* file = std::tmpfile();
        {
            ProgressPrinter printer(form, file, terminal);
            printer.count(1, 0, 0);
            // This is the same count as before and is expected to print nothing in any form.
            printer.count(1, 0, 0);
            printer.count(2, 1, 1);
            // On a terminal this ends the in-place line with an erase and a newline. Without it
            // the output would end at the last count with no newline.
            printer.closeOpenLine();
        }
        std::rewind(file);
        std::string text;
        for (int c; (c = std::fgetc(file)) != EOF;)
            text += static_cast<char>(c);
        std::fclose(file);
        return text;
    };
    // The first count has nothing to erase, so it has no "\x1b[K". The redraw returns with '\r'
    // and erases any leftover tail of a longer previous line.
    EXPECT_EQ(printed(ProgressForm::Lines, true),
              "station: 1 seen, 0 done, 0 failed\rstation: 2 seen, 1 done, 1 failed\x1b[K\n");
    // A log that is not a terminal gets no counts in the Lines form.
    EXPECT_EQ(printed(ProgressForm::Lines, false), "");
    EXPECT_EQ(printed(ProgressForm::Quiet, true), "");
    EXPECT_EQ(printed(ProgressForm::Json, false),
              "{\"done\":0,\"event\":\"count\",\"failed\":0,\"seen\":1}\n"
              "{\"done\":1,\"event\":\"count\",\"failed\":1,\"seen\":2}\n");
}

} // namespace
} // namespace vx::cli
