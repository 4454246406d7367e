#pragma once
// The end-of-command summary: a plain message box titled with the application's name, whose
// text is "<title>:<total>，成功：<successes> 失败：<failures>。" (in English "<title>:<total>, Succeeded: <s>
// Failed: <f>."): the punctuation is the language's own text.

#include <QString>

#include <cstdint>

namespace vx::platform {
class UserPrompts;
}

namespace vx::batch {

QString BatchSummaryText(uint32_t titleId, int successes, int failures);
void ShowBatchSummary(vx::platform::UserPrompts& prompts, uint32_t titleId, int successes, int failures);

} // namespace vx::batch
