#pragma once
// User prompts for windows driven by a test, a benchmark or a screenshot walk: message boxes
// are recorded instead of shown, questions are answered "yes", file choosers are cancelled.

#include "platform/UserPrompts.h"
#include "resources/QuestionTexts.h"

#include <vector>

namespace vx::test {

class RecordedPrompts final : public platform::UserPrompts {
public:
    void showMessage(const QString& text, const QString&) override { messages.push_back(text); }
    bool ask(platform::Question question) override
    {
        messages.push_back(res::QuestionText(question));
        return true;
    }
    QString chooseOpenFile(const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&) override { return {}; }

    std::vector<QString> messages;
};

} // namespace vx::test
