/*
 * Keeps what the core shows in public fields and turns the events posted to this object into
 * recorded entries and handler calls, on this object's thread.
 */
#include "access/HeadlessWindowPort.h"

#include "access/RowUpdatePoster.h"

namespace vx::access {

HeadlessWindowPort::HeadlessWindowPort(QObject* parent) : QObject(parent) {}

void HeadlessWindowPort::showCommandCounters(int successes, int failures)
{
    successCount = successes;
    failureCount = failures;
}

void HeadlessWindowPort::setAdapterChoices(const QStringList& items)
{
    adapterChoices = items;
    // New choices always reset the selection to the first entry.
    selectedAdapter = 0;
}

QString HeadlessWindowPort::adapterChoiceText(int index)
{
    // An index outside the choices gives an empty text.
    return index >= 0 && index < adapterChoices.size() ? adapterChoices.at(index) : QString();
}

void HeadlessWindowPort::setCommandControlsEnabled(bool enabled)
{
    commandControlsEnabled = enabled;
    // Only enabling counts a finished command and calls the handler; disabling only records the
    // state.
    if (enabled) {
        ++commandsFinished;
        if (commandFinishedHandler)
            commandFinishedHandler();
    }
}

bool HeadlessWindowPort::event(QEvent* event)
{
    TakeWindowEvent(event);
    if (event->type() == RowUpdatesPendingEvent::type()) {
        // The poster is drained here, so each pending row update is counted and handed to the
        // handler in order.
        static_cast<RowUpdatesPendingEvent*>(event)->poster()->drain([this](const RowUpdate& update) {
            ++rowUpdates;
            if (rowUpdateHandler)
                rowUpdateHandler(update);
        });
        return true;
    }
    if (event->type() == CommandEndedEvent::type()) {
        const auto* ended = static_cast<const CommandEndedEvent*>(event);
        commandsEnded.push_back({ended->kind(), ended->outcomes()});
        return true;
    }
    if (event->type() == CommandVerifiedEvent::type()) {
        const auto* verified = static_cast<const CommandVerifiedEvent*>(event);
        verifications.push_back({verified->kind(), verified->outcome()});
        return true;
    }
    if (event->type() == CommandStepEvent::type()) {
        const auto* step = static_cast<const CommandStepEvent*>(event);
        steps.push_back({step->kind(), step->device(), step->step(), step->state(), step->remainingSeconds()});
        if (stepHandler)
            stepHandler(steps.back());
        return true;
    }
    // Checked after the specific event types, which return first, so each event is recorded in
    // only one place.
    if (const auto* notification = dynamic_cast<const WindowNotification*>(event)) {
        notifications.push_back(notification->code());
        if (notificationHandler)
            notificationHandler(*notification);
        return true;
    }
    // Events of any other type keep QObject's own handling.
    return QObject::event(event);
}

} // namespace vx::access
