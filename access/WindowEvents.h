#pragma once
// The private messages that background threads send to the main window, as Qt events posted
// to the window's event target. Each message code has its own event type, registered once
// with QEvent::registerEventType (so no fixed number can collide with another subsystem's
// events); `type()` of each class returns it. The parameters are those of the messages.
//
// The access layer defines the row update (2126) and the two shapes of notification; each
// subsystem names its own notifications beside its code (a reboot's counts, a run's end):
//
//   using RebootFinishedEvent = CountsEvent<2130>;

#include "device/DeviceRecord.h"

#include <QEvent>
#include <QString>

namespace vx::access {

inline constexpr int MsgRowUpdate = 2126;

// The registered event type of a message code (registered on first use, thread-safe).
QEvent::Type WindowEventType(int messageCode);

// Posting from a background thread and taking on the receiver's thread. Qt hands a posted
// event over under its own lock, which the thread sanitizer cannot see (Qt is not
// instrumented): it took the receiver's first read of an event for a race with the event's
// construction on the posting thread. These two tell it about the hand-over; in other builds
// the first is QCoreApplication::postEvent and the second nothing.
void PostWindowEvent(QObject* target, QEvent* event);
void TakeWindowEvent(const QEvent* event);

class RowUpdatePoster;

// Row update: the cell `column` of the device's row shows `text`. For column 0 the text is
// the device's address, the link text is "http://" + address and the window counts the
// address update. The text is copied when the update is posted, so it never changes under
// the reader; the update holds the record, so it stays valid while the update waits.
class RowUpdate final {
public:
    RowUpdate(DevicePtr device, int column, QString text)
        : m_device(std::move(device)), m_column(column), m_text(std::move(text)) {}

    const DevicePtr& device() const { return m_device; }
    int column() const { return m_column; }
    const QString& text() const { return m_text; }

private:
    DevicePtr m_device;
    int m_column;
    QString m_text;
};

// Message 2126: row updates wait in the poster's queue. Background threads post thousands of
// updates a second; one event wakes the window, which applies them in slices of bounded time
// so its event loop never stalls (RowUpdatePoster::drain).
class RowUpdatesPendingEvent final : public QEvent {
public:
    explicit RowUpdatesPendingEvent(const RowUpdatePoster* poster) : QEvent(type()), m_poster(poster) {}
    static QEvent::Type type() { return WindowEventType(MsgRowUpdate); }
    const RowUpdatePoster* poster() const { return m_poster; }

private:
    const RowUpdatePoster* m_poster;
};

// Every notification carries its message code, so a port without widgets can record it.
class WindowNotification : public QEvent {
public:
    explicit WindowNotification(int code) : QEvent(WindowEventType(code)), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

// A notification without parameters.
template <int Code>
class NotificationEvent final : public WindowNotification {
public:
    NotificationEvent() : WindowNotification(Code) {}
    static QEvent::Type type() { return WindowEventType(Code); }
};

// A command summary: successes as the word, failures as the long parameter.
class CountsNotification : public WindowNotification {
public:
    CountsNotification(int code, int successes, int failures)
        : WindowNotification(code), m_successes(successes), m_failures(failures) {}
    int successes() const { return m_successes; }
    int failures() const { return m_failures; }

private:
    int m_successes;
    int m_failures;
};

template <int Code>
class CountsEvent final : public CountsNotification {
public:
    CountsEvent(int successes, int failures) : CountsNotification(Code, successes, failures) {}
    static QEvent::Type type() { return WindowEventType(Code); }
};

} // namespace vx::access
