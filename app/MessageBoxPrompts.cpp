/*
 * Answers each prompt with a modal Qt dialog parented to the stored window: messages as
 * information boxes, questions as Yes/No boxes titled and worded from the question tables and true
 * only for Yes, and file or folder choices as file dialogs, which return an empty string when
 * cancelled.
 */
#include "app/MessageBoxPrompts.h"

#include "resources/QuestionTexts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace vx::app {

void MessageBoxPrompts::showMessage(const QString& text, const QString& title)
{
    QMessageBox::information(m_parent, title, text);
}

bool MessageBoxPrompts::ask(vx::platform::Question question)
{
    return QMessageBox::question(m_parent, vx::res::QuestionTitle(question), vx::res::QuestionText(question),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString MessageBoxPrompts::chooseOpenFile(const QString& caption, const QString& filter)
{
    return QFileDialog::getOpenFileName(m_parent, caption, QString(), filter);
}

QString MessageBoxPrompts::chooseSaveFile(const QString& caption, const QString& suggestedName, const QString& filter)
{
    return QFileDialog::getSaveFileName(m_parent, caption, suggestedName, filter);
}

QString MessageBoxPrompts::chooseFolder(const QString& caption)
{
    return QFileDialog::getExistingDirectory(m_parent, caption);
}

} // namespace vx::app
