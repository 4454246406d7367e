#pragma once
// The narrow interface through which the core asks the user something: message boxes,
// yes/no questions, file and folder choosers. The window side implements it with real
// dialogs; tests answer with a scripted implementation. Header only (Qt Core types).

#include <QString>
#include <QStringList>

namespace vx::platform {

// The core's Yes/No questions, as values: the window shows each one's text, the station runner
// answers each from its options. A front end that meets a question it does not know answers
// it as an error, never by a silent default.
enum class Question {
    // No row is ticked: tick every row? (The command stops either way; the user starts it again.)
    SelectAllDevices,
    // An address change's verification passed its time-out: keep waiting?
    AddressChangeTimeout,
};

class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    virtual void showMessage(const QString& text, const QString& title) = 0;
    virtual bool ask(Question question) = 0;
    // Empty when the user cancels.
    virtual QString chooseOpenFile(const QString& caption, const QString& filter) = 0;
    virtual QString chooseSaveFile(const QString& caption, const QString& suggestedName, const QString& filter) = 0;
    virtual QString chooseFolder(const QString& caption) = 0;
};

} // namespace vx::platform
