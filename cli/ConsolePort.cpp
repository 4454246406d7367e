#include "cli/ConsolePort.h"

#include "access/AnsiText.h"
#include "access/RowUpdatePoster.h"
#include "resources/QuestionTexts.h"
#include "cli/PrintableText.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <QDateTime>

namespace vx::cli {

ConsolePort::ConsolePort(bool waitOnTimeout, bool selectAllWhenNone, std::FILE* out)
    : m_waitOnTimeout(waitOnTimeout), m_selectAllWhenNone(selectAllWhenNone), m_out(out)
{
}

QString ConsolePort::adapterChoiceText(int index)
{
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
    if (enabled)
        emit controlsEnabled();
}

void ConsolePort::showMessage(const QString& text, const QString&)
{
    m_messages.push_back(text);
    std::fprintf(m_out, "%s\n", PrintableText(text).c_str());
    std::fflush(m_out);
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
        ++m_unknownQuestions;
        std::fprintf(m_out, "vexmund-cli: no answer for the question \"%s\"; answered no\n",
                     PrintableText(vx::res::QuestionText(question)).c_str());
        std::fflush(m_out);
        return false;
    }
    std::fprintf(m_out, "%s %s\n", PrintableText(vx::res::QuestionText(question)).c_str(), yes ? "yes" : "no");
    std::fflush(m_out);
    return yes;
}

bool ConsolePort::event(QEvent* event)
{
    vx::access::TakeWindowEvent(event);
    if (event->type() == vx::access::RowUpdatesPendingEvent::type()) {
        static_cast<vx::access::RowUpdatesPendingEvent*>(event)->poster()->drain([this](const vx::access::RowUpdate& u) {
            const DevicePtr& device = u.device();
            std::fprintf(m_out, "%s %s %s %d %s\n",
                         QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss")).toLatin1().constData(),
                         PrintableText(vx::access::FromAnsi(RecordText(*device, device->serialNumber))).c_str(),
                         PrintableText(vx::access::FromAnsi(RecordText(*device, device->ipAddress))).c_str(),
                         u.column(), PrintableText(u.text()).c_str());
            if (applyRowUpdate)
                applyRowUpdate(u);
        });
        std::fflush(m_out);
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
    if (event->type() == vx::access::CommandStepEvent::type())
        return true; // the row updates already print each step
    if (const auto* notification = dynamic_cast<const vx::access::WindowNotification*>(event)) {
        if (routeNotification)
            routeNotification(*notification);
        emit notified(notification->code());
        return true;
    }
    return QObject::event(event);
}

} // namespace vx::cli
