/*
 * Declares prompts backed by Qt's modal dialogs, all parented to one window.
 */
#pragma once
// User prompts with the standard Qt dialogs, parented to a window.

#include "platform/UserPrompts.h"

class QWidget;

namespace vx::app {

class MessageBoxPrompts final : public platform::UserPrompts {
public:
    explicit MessageBoxPrompts(QWidget* parent) : m_parent(parent) {}
    void showMessage(const QString& text, const QString& title) override;
    bool ask(vx::platform::Question question) override;
    QString chooseOpenFile(const QString& caption, const QString& filter) override;
    QString chooseSaveFile(const QString& caption, const QString& suggestedName, const QString& filter) override;
    QString chooseFolder(const QString& caption) override;

private:
    // Not owned: the window must outlive these prompts, or be null for dialogs without a parent.
    QWidget* m_parent;
};

} // namespace vx::app
