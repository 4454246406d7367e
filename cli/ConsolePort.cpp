/*
 * Plays the window's part for the station runner, with no window shown. It keeps the adapter list
 * so an address can pick an adapter. It answers the two known Yes/No questions from the options
 * given at construction and passes messages and answers to the progress printer. Its event handler
 * drains row updates into the runner's callback and turns command ends, verifications, per-camera
 * steps and notifications into signals and progress lines the runner follows.
 */
#include "cli/ConsolePort.h"

#include "access/AnsiText.h"
#include "access/RowUpdatePoster.h"
#include "resources/QuestionTexts.h"

namespace vx::cli {

ConsolePort::ConsolePort(bool waitOnTimeout, bool selectAllWhenNone, ProgressPrinter& progress)
    : m_waitOnTimeout(waitOnTimeout), m_selectAllWhenNone(selectAllWhenNone), m_progress(progress)
{
}

QString ConsolePort::adapterChoiceText(int index)
{
    // An index outside the list gives an empty string rather than failing.
    return index >= 0 && index < m_adapters.size() ? m_adapters.at(index) : QString();
}

bool ConsolePort::chooseAdapter(const QString& address)
{
    for (int i = 1; i < m_adapters.size(); ++i)
        if (m_adapters.at(i).mid(2).section(QLatin1Char(' '), 0, 0) == address) {
            m_adapter = i;
            return true;
        }
    return false;
}

void ConsolePort::setCommandControlsEnabled(bool enabled)
{
    // Only enabling is signalled; a disable call does nothing here.
    if (enabled)
        emit controlsEnabled();
}

void ConsolePort::showMessage(const QString& text, const QString&)
{
    m_messages.push_back(text);
    m_progress.message(text);
}

bool ConsolePort::ask(vx::platform::Question question)
{
    bool yes = false;
    switch (question) {
    case vx::platform::Question::SelectAllDevices:
        yes = m_selectAllWhenNone;
        break;
    case vx::platform::Question::AddressChangeTimeout:
        yes = m_waitOnTimeout;
        break;
    default:
        // An unknown question is counted, printed as unanswered and answered no, so the run can
        // report it as an error.
        ++m_unknownQuestions;
        m_progress.question(vx::res::QuestionText(question), false, false);
        return false;
    }
    m_progress.question(vx::res::QuestionText(question), yes, true);
    return yes;
}

bool ConsolePort::event(QEvent* event)
{
    // Every event passes through TakeWindowEvent first, whatever its type.
    vx::access::TakeWindowEvent(event);
    if (event->type() == vx::access::RowUpdatesPendingEvent::type()) {
        // The rows' texts repeat counters and status words; what a person follows is the steps.
        static_cast<vx::access::RowUpdatesPendingEvent*>(event)->poster()->drain([this](const vx::access::RowUpdate& u) {
            // Until the runner sets the callback, the updates are drained and dropped.
            if (applyRowUpdate)
                applyRowUpdate(u);
        });
        return true;
    }
    if (event->type() == vx::access::CommandEndedEvent::type()) {
        emit commandEnded(*static_cast<const vx::access::CommandEndedEvent*>(event));
        return true;
    }
    if (event->type() == vx::access::CommandVerifiedEvent::type()) {
        emit commandVerified(*static_cast<const vx::access::CommandVerifiedEvent*>(event));
        return true;
    }
    if (event->type() == vx::access::CommandStepEvent::type()) {
        const auto& step = *static_cast<const vx::access::CommandStepEvent*>(event);
        // A step event without a device is consumed and prints nothing.
        if (!step.device())
            return true;
        const DeviceRecord& device = *step.device();
        m_progress.step(step.device().get(), vx::access::FromAnsi(RecordText(device, device.serialNumber)).toStdString(),
                        vx::access::FromAnsi(RecordText(device, device.ipAddress)).toStdString(), step.step(),
                        step.state(), step.remainingSeconds());
        return true;
    }
    // Any other window notification goes to the routing callback, if set, and its code is
    // signalled. Events of none of these types fall through to QObject.
    if (const auto* notification = dynamic_cast<const vx::access::WindowNotification*>(event)) {
        if (routeNotification)
            routeNotification(*notification);
        emit notified(notification->code());
        return true;
    }
    return QObject::event(event);
}

} // namespace vx::cli
