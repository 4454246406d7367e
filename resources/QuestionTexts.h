#pragma once
// The text and title with which a window shows one of the core's questions.

#include "platform/UserPrompts.h"

#include <QString>

namespace vx::res {

QString QuestionText(vx::platform::Question question);
QString QuestionTitle(vx::platform::Question question);

} // namespace vx::res
