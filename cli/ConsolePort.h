#pragma once
// The window port of the station runner. The rows are kept up to date as the window keeps them,
// but their texts are not printed: progress is each camera's step events, said by the progress
// printer (standard error), with the messages the window would show in a message box and the
// window's Yes/No questions, answered from the command line's options.
// Lives on the runner's main thread, which runs the Qt event loop.

#include "access/CommandOutcome.h"
#include "access/WindowEvents.h"
#include "access/WindowPort.h"
#include "cli/ProgressPrinter.h"
#include "platform/UserPrompts.h"

#include <QObject>

#include <functional>
#include <vector>

namespace vx::cli {

class ConsolePort final : public QObject, public vx::access::WindowPort, public vx::platform::UserPrompts {
    Q_OBJECT
public:
    ConsolePort(bool waitOnTimeout, bool selectAllWhenNone, ProgressPrinter& progress);

    // Set by the runner once the core exists.
    std::function<void(const vx::access::RowUpdate&)> applyRowUpdate;
    std::function<void(const vx::access::WindowNotification&)> routeNotification;

    QObject* eventTarget() override { return this; }
    void showTotalCount(int) override {}
    void showSearchStatus(const QString&) override {}
    void setTickedCount(int) override {}
    void showCommandCounters(int, int) override {}
    void setAdapterChoices(const QStringList& items) override { m_adapters = items; }
    int selectedAdapterIndex() override { return m_adapter; }
    QString adapterChoiceText(int index) override;
    void setSearchButtonEnabled(bool) override {}
    void setCommandControlsEnabled(bool enabled) override;
    vx::platform::UserPrompts& prompts() override { return *this; }

    void showMessage(const QString& text, const QString& title) override;
    // Answered from the command line's options; a question the runner does not know is an
    // error of the run (answered no, said, and counted in unknownQuestions()).
    bool ask(vx::platform::Question question) override;
    QString chooseOpenFile(const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&) override { return {}; }

    // The adapter item whose text starts with "[ address ]"; false when there is none.
    bool chooseAdapter(const QString& address);
    const std::vector<QString>& messages() const { return m_messages; }
    int unknownQuestions() const { return m_unknownQuestions; }
    const QStringList& adapterChoices() const { return m_adapters; }

signals:
    void controlsEnabled();
    void notified(int code);
    // A command announced its end with every camera's outcome.
    void commandEnded(const vx::access::CommandEndedEvent& ended);
    // A camera whose read-back waited for its restart has its final outcome.
    void commandVerified(const vx::access::CommandVerifiedEvent& verified);

protected:
    bool event(QEvent* event) override;

private:
    bool m_waitOnTimeout;
    bool m_selectAllWhenNone;
    ProgressPrinter& m_progress;
    QStringList m_adapters;
    int m_adapter = 0;
    std::vector<QString> m_messages;
    int m_unknownQuestions = 0;
};

} // namespace vx::cli
