#pragma once
// The narrow interface through which the core asks the user something: message boxes,
// yes/no questions, file and folder choosers. The window side implements it with real
// dialogs; tests answer with a scripted implementation. Header only (Qt Core types).

#include <QString>
#include <QStringList>

namespace vx::platform {

class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    virtual void showMessage(const QString& text, const QString& title) = 0;
    virtual bool askYesNo(const QString& text, const QString& title) = 0;
    // Empty when the user cancels.
    virtual QString chooseOpenFile(const QString& caption, const QString& filter) = 0;
    virtual QString chooseSaveFile(const QString& caption, const QString& suggestedName, const QString& filter) = 0;
    virtual QString chooseFolder(const QString& caption) = 0;
};

} // namespace vx::platform
