#pragma once
// One command of the station runner over the cameras of one search, on the very engine the
// window drives: the search and its logins, the selection (the ticks), the command, the row
// texts as lines, the summary, and the production record.

#include "cli/CliOptions.h"

#include <cstdio>

namespace vx::cli {

// Exit status: 0 every selected camera succeeded, 1 any failed or a listed one was not found
// (or nothing was selected), 2 bad setup (record or folder), 3 no adapter, no camera found, or
// the lab simulator does not answer.
int RunStation(const CliOptions& options, std::FILE* out, std::FILE* err);

} // namespace vx::cli
