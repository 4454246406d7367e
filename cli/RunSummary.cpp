/*
 * Turns each unit's outcome text into counts and prints one progress line per unit, then the
 * summary line on the given stream.
 */
#include "cli/RunSummary.h"

#include "access/AnsiText.h"
#include "cli/PrintableText.h"

namespace vx::cli {

OutcomeCounts CountOutcomes(const std::vector<Unit>& units)
{
    OutcomeCounts counts;
    for (const Unit& unit : units) {
        ++counts.total;
        // Outcomes are matched as exact strings, and each unit lands in exactly one count, so
        // total always equals the sum of the other four.
        if (unit.outcome == "success")
            ++counts.succeeded;
        else if (unit.outcome == "skipped")
            ++counts.skipped;
        else if (unit.outcome == "not-found")
            ++counts.notFound;
        else // "failure", and any outcome the runner does not know, counts against the run
            ++counts.failed;
    }
    return counts;
}

std::string SummaryLine(const std::string& command, const OutcomeCounts& counts)
{
    // Only the command goes through PrintableText; the counts are plain numbers.
    return PrintableText(command) + ": total " + std::to_string(counts.total) + ", succeeded " +
           std::to_string(counts.succeeded) + ", failed " + std::to_string(counts.failed) + ", skipped " +
           std::to_string(counts.skipped) + ", not found " + std::to_string(counts.notFound);
}

void ReportRun(const std::string& command, const std::vector<Unit>& units, ProgressPrinter& progress, std::FILE* out)
{
    for (const Unit& unit : units) {
        // The address the camera has now (a changed one after set-ip).
        const std::string address =
            unit.device ? vx::access::FromAnsi(RecordText(*unit.device, unit.device->ipAddress)).toStdString()
                        : unit.addressBefore;
        progress.outcome(unit.serial, address, unit.outcome, unit.reason, unit.failedStep, unit.verified);
    }
    // The summary is counted from the same units just reported, and flushed at once so it reaches
    // the stream even if the process ends right after.
    std::fprintf(out, "%s\n", SummaryLine(command, CountOutcomes(units)).c_str());
    std::fflush(out);
}

} // namespace vx::cli
