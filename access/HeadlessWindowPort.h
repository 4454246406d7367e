#pragma once
// A window port without widgets, for tests, benchmarks and tools that run the core alone.
// It records what the core shows (labels, counters, messages, control states) and hands
// every row update to a handler (normally DiscoveryCore::ApplyRowUpdate). Lives on the thread
// that creates it, which must run a Qt event loop for the posted events.

#include "access/CommandOutcome.h"
#include "access/WindowEvents.h"
#include "access/WindowPort.h"
#include "resources/QuestionTexts.h"

#include <QObject>

#include <functional>
#include <string>
#include <vector>

namespace vx::access {

class RecordingPrompts final : public vx::platform::UserPrompts {
public:
    void showMessage(const QString& text, const QString& title) override { messages.push_back(text); }
    bool ask(vx::platform::Question question) override
    {
        messages.push_back(vx::res::QuestionText(question));
        questions.push_back(question);
        return answerYes;
    }
    QString chooseOpenFile(const QString&, const QString& filter) override
    {
        openFilters.push_back(filter);
        return fileAnswer;
    }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return fileAnswer; }
    QString chooseFolder(const QString&) override { return fileAnswer; }

    std::vector<QString> messages; // every message and question, as the window would show it
    std::vector<vx::platform::Question> questions;
    bool answerYes = true;
    QString fileAnswer;
    std::vector<QString> openFilters; // the filter of each open dialog asked for
};

class HeadlessWindowPort final : public QObject, public WindowPort {
    Q_OBJECT
public:
    explicit HeadlessWindowPort(QObject* parent = nullptr);

    QObject* eventTarget() override { return this; }
    void showTotalCount(int rows) override { totalCount = rows; }
    void showSearchStatus(const QString& text) override { searchStatus = text; }
    void setTickedCount(int ticked) override { tickedCount = ticked; }
    void showCommandCounters(int successes, int failures) override;
    void setAdapterChoices(const QStringList& items) override;
    int selectedAdapterIndex() override { return selectedAdapter; }
    QString adapterChoiceText(int index) override;
    void setSearchButtonEnabled(bool enabled) override { searchButtonEnabled = enabled; }
    void setCommandControlsEnabled(bool enabled) override;
    vx::platform::UserPrompts& prompts() override { return recordedPrompts; }

    // Called for each row update on this object's thread.
    std::function<void(const RowUpdate&)> rowUpdateHandler;
    // Called after the command controls were enabled again (a command finished).
    std::function<void()> commandFinishedHandler;

    int totalCount = 0;
    QString searchStatus;
    int tickedCount = 0;
    int successCount = 0;
    int failureCount = 0;
    QStringList adapterChoices;
    int selectedAdapter = 0;
    bool searchButtonEnabled = true;
    bool commandControlsEnabled = true;
    int commandsFinished = 0;
    int rowUpdates = 0;
    std::vector<int> notifications; // message codes of the other window events
    // Each command's end with its outcomes, in order (not among `notifications`).
    struct EndedCommand {
        CommandKind kind;
        std::vector<CommandOutcome> outcomes;
    };
    std::vector<EndedCommand> commandsEnded;
    // Each pending verification's final outcome, in order of arrival.
    struct VerifiedOutcome {
        CommandKind kind;
        CommandOutcome outcome;
    };
    std::vector<VerifiedOutcome> verifications;
    struct StepSeen {
        CommandKind kind;
        DevicePtr device;
        std::string step;
        StepState state;
        int remainingSeconds;
    };
    std::vector<StepSeen> steps; // every step event, in order
    // Called for each step event (after it was recorded).
    std::function<void(const StepSeen&)> stepHandler;
    // Called for each of the other notifications (after it was recorded).
    std::function<void(const WindowNotification&)> notificationHandler;
    RecordingPrompts recordedPrompts;

protected:
    bool event(QEvent* event) override;
};

} // namespace vx::access
