#pragma once
// The end of a command: each camera's outcome as a JSON line (--json, standard error) and the
// one summary line on standard output, counted from the same outcomes the record holds.

#include "cli/ProgressPrinter.h"
#include "cli/StationSession.h"

#include <cstdio>
#include <string>
#include <vector>

namespace vx::cli {

struct OutcomeCounts {
    int total = 0;
    int succeeded = 0;
    int failed = 0;
    int skipped = 0;
    int notFound = 0;
};

OutcomeCounts CountOutcomes(const std::vector<Unit>& units);

// "reboot: total 3, succeeded 2, failed 0, skipped 1, not found 0"
std::string SummaryLine(const std::string& command, const OutcomeCounts& counts);

void ReportRun(const std::string& command, const std::vector<Unit>& units, ProgressPrinter& progress, std::FILE* out);

} // namespace vx::cli
