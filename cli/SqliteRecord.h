#pragma once
// The production record in an SQLite file: one row per camera and command in the table
// "record", whose columns are the record's fields plus "station" (cli/RecordTable.h). Each row is its own
// transaction; the file runs in WAL mode with a busy wait, so several runners (stations on one
// PC, or the window's and a runner's) append to one file and lose nothing.

#include "cli/RecordTable.h"

#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace vx::cli {

// True for a record path that names SQLite: "sqlite:PATH", or a name ending in ".db".
bool IsSqliteRecord(std::string_view path);
// The file of an SQLite record path ("sqlite:" dropped).
std::string SqliteFile(std::string_view path);

class SqliteRecord final : public RecordTableWriter {
public:
    SqliteRecord() = default;
    ~SqliteRecord();
    SqliteRecord(const SqliteRecord&) = delete;
    SqliteRecord& operator=(const SqliteRecord&) = delete;

    // Opens or creates the file and its table; false with the reason.
    bool open(const std::string& file, const std::string& station, std::string& error);
    bool append(const RecordLine& line) override;
    const std::string& error() const override { return m_error; }

private:
    bool fail(const char* what);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    std::string m_station;
    std::string m_file;
    std::string m_error;
};

} // namespace vx::cli
