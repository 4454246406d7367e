/*
 * Formats a batch command's counts into one summary line and shows it in a message box titled with
 * the application's name.
 */
#include "batch/BatchSummary.h"

#include "platform/UserPrompts.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

namespace vx::batch {

QString BatchSummaryText(uint32_t titleId, int successes, int failures)
{
    using vx::res::LoadText;
    // The total is successes plus failures: 3 and 1 give "<title>:4", then the separator and both
    // counts with their labels.
    return QStringLiteral("%1:%2%3%4%5 %6%7%8")
        .arg(LoadText(titleId))
        .arg(successes + failures)
        .arg(LoadText(ids::SummaryCountsSeparator))
        .arg(LoadText(ids::SummarySuccesses))
        .arg(successes)
        .arg(LoadText(ids::SummaryFailures))
        .arg(failures)
        .arg(LoadText(ids::SummaryEnd));
}

void ShowBatchSummary(vx::platform::UserPrompts& prompts, uint32_t titleId, int successes, int failures)
{
    prompts.showMessage(BatchSummaryText(titleId, successes, failures), vx::res::LoadText(ids::AppTitle));
}

} // namespace vx::batch
