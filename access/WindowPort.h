#pragma once
// What the core needs of the main window: where to post its events, the labels and counters
// it writes, the adapter choice it reads, the message boxes it shows and the command
// controls it locks. The main window implements it; tests and benchmarks use
// HeadlessWindowPort.
//
// Threads: the core calls every method on the UI thread (background threads reach the
// window only through events posted to eventTarget(), or through DeviceAccess, which queues
// the call onto the UI thread).

#include "platform/UserPrompts.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace vx::access {

class WindowPort {
public:
    virtual ~WindowPort() = default;

    // Receives the window events (WindowEvents.h) and queued calls; lives on the UI thread.
    virtual QObject* eventTarget() = 0;

    // The total label (1017) shows the number of rows.
    virtual void showTotalCount(int rows) = 0;
    // The total/search-status label (1016).
    virtual void showSearchStatus(const QString& text) = 0;
    // Sets the window's ticked-device count and shows it in the ticked label (1019).
    virtual void setTickedCount(int ticked) = 0;
    // The success (1026) and failure (1027) counters.
    virtual void showCommandCounters(int successes, int failures) = 0;

    // The adapter combo box (1284): its items are replaced, item 0 is selected.
    virtual void setAdapterChoices(const QStringList& items) = 0;
    virtual int selectedAdapterIndex() = 0;
    virtual QString adapterChoiceText(int index) = 0;

    // The search button (1002) alone.
    virtual void setSearchButtonEnabled(bool enabled) = 0;
    // Every command control of the window (the search button among them). The busy flag and
    // the configuration run list are handled by DeviceAccess::BeginCommand/FinishCommand.
    virtual void setCommandControlsEnabled(bool enabled) = 0;

    virtual vx::platform::UserPrompts& prompts() = 0;
};

} // namespace vx::access
