#pragma once
// The station mode: search in cycles, run the chain on every camera not seen before in this
// run, append its record line, and go on until a stop is asked. A camera whose chain failed is
// run once more when it comes back after having left the network.

#include "cli/CliOptions.h"

#include <cstdio>

namespace vx::cli {

class ProductionRecord;
class StationSession;

// The runner's exit status: 0 when every unit succeeded (or none came), 1 when any failed or
// the stop's bound cut a chain short.
int RunWatch(const CliOptions& options, StationSession& session, ProductionRecord& record, std::FILE* err);

} // namespace vx::cli
