#pragma once
// Answers the dialogs' questions in the label tests: records every message and returns a
// scripted file name from the save-as chooser.

#include "platform/UserPrompts.h"

#include <QStringList>

class ScriptedPrompts final : public vx::platform::UserPrompts {
public:
    void showMessage(const QString& text, const QString&) override { messages << text; }
    bool ask(vx::platform::Question) override { return false; }
    QString chooseOpenFile(const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString& caption, const QString& suggestedName, const QString& filter) override
    {
        saveCaption = caption;
        saveSuggestion = suggestedName;
        saveFilter = filter;
        return saveAnswer;
    }
    QString chooseFolder(const QString&) override { return {}; }

    QStringList messages;
    QString saveAnswer;
    QString saveCaption;
    QString saveSuggestion;
    QString saveFilter;
};
