#pragma once
// The private messages that background threads send to the main window, as Qt events posted
// to the window's event target. Each message code has its own event type, registered once
// with QEvent::registerEventType (so no fixed number can collide with another subsystem's
// events); `type()` of each class returns it. The parameters are those of the messages.
//
//   2126 RowUpdatesPendingEvent  row updates (record, column, a copy of the text) wait in the
//                                poster's queue; the window drains them in time slices
//   1033 RunFinishedEvent        a per-device configuration or setting worker ended
//   2129 UpgradeFinishedEvent    the upgrade of every device has an outcome
//   2130 RebootFinishedEvent     successes / failures of a reboot
//   2131 RestoreFinishedEvent    successes / failures of a factory restore
//   2132 TimeSyncFinishedEvent   successes / failures of a time synchronisation
//   2134 AddressChangeFinishedEvent

#include <QEvent>
#include <QString>

struct DeviceRecord;

namespace vx::access {

enum class WindowMessage : int {
    RunFinished = 1033,
    RowUpdate = 2126,
    UpgradeFinished = 2129,
    RebootFinished = 2130,
    RestoreFinished = 2131,
    TimeSyncFinished = 2132,
    AddressChangeFinished = 2134,
};

// The registered event type of a message code (registered on first use, thread-safe).
QEvent::Type WindowEventType(WindowMessage message);

class RowUpdatePoster;

// Row update: the cell `column` of the device's row shows `text`. For column 0 the text is
// the device's address, the link text is "http://" + address and the window counts the
// address update. The text is copied when the update is posted, so it never changes under
// the reader. A row update without a record does nothing.
class RowUpdate final {
public:
    RowUpdate(DeviceRecord* device, int column, QString text)
        : m_device(device), m_column(column), m_text(std::move(text)) {}

    DeviceRecord* device() const { return m_device; }
    int column() const { return m_column; }
    const QString& text() const { return m_text; }

private:
    DeviceRecord* m_device;
    int m_column;
    QString m_text;
};

// Message 2126: row updates wait in the poster's queue. Background threads post thousands of
// updates a second; one event wakes the window, which applies them in slices of bounded time
// so its event loop never stalls (RowUpdatePoster::drain).
class RowUpdatesPendingEvent final : public QEvent {
public:
    explicit RowUpdatesPendingEvent(const RowUpdatePoster* poster) : QEvent(type()), m_poster(poster) {}
    static QEvent::Type type() { return WindowEventType(WindowMessage::RowUpdate); }
    const RowUpdatePoster* poster() const { return m_poster; }

private:
    const RowUpdatePoster* m_poster;
};

// A notification without parameters (1033, 2129, 2134).
template <WindowMessage Message>
class NotificationEvent final : public QEvent {
public:
    NotificationEvent() : QEvent(type()) {}
    static QEvent::Type type() { return WindowEventType(Message); }
};

// A command summary: successes as the word, failures as the long parameter (2130-2132).
template <WindowMessage Message>
class CountsEvent final : public QEvent {
public:
    CountsEvent(int successes, int failures) : QEvent(type()), m_successes(successes), m_failures(failures) {}
    static QEvent::Type type() { return WindowEventType(Message); }
    int successes() const { return m_successes; }
    int failures() const { return m_failures; }

private:
    int m_successes;
    int m_failures;
};

using RunFinishedEvent = NotificationEvent<WindowMessage::RunFinished>;
using UpgradeFinishedEvent = NotificationEvent<WindowMessage::UpgradeFinished>;
using AddressChangeFinishedEvent = NotificationEvent<WindowMessage::AddressChangeFinished>;
using RebootFinishedEvent = CountsEvent<WindowMessage::RebootFinished>;
using RestoreFinishedEvent = CountsEvent<WindowMessage::RestoreFinished>;
using TimeSyncFinishedEvent = CountsEvent<WindowMessage::TimeSyncFinished>;

} // namespace vx::access
