#pragma once
// Reading a production record back, whatever it was written as: JSON Lines, CSV (by its header
// line, so a file begun before the later fields were added reads too), an SQLite table or a
// PostgreSQL table (cli/RecordTable.h). The `records` command filters the lines and prints them
// as a table, CSV or JSON Lines.

#include "cli/RecordTable.h"

#include <cstdio>
#include <string>
#include <vector>

namespace vx::cli {

struct CliOptions;

// Every line of the record at `source`; false with the reason when it cannot be read (a line
// that is not a record line is skipped, not fatal: the record may hold a line cut by a crash).
bool ReadRecord(const std::string& source, std::vector<StoredLine>& lines, std::string& error);

// `vexmund-cli records SOURCE`: 0, or 2 when the record cannot be read.
int PrintRecords(const CliOptions& options, std::FILE* out, std::FILE* err);

} // namespace vx::cli
