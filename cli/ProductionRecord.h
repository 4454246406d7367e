#pragma once
// The production record: one line per camera and command, appended whole (one write per line,
// so an interrupted run leaves every finished unit and no half line). JSON Lines, or CSV when
// the file name ends in ".csv" (a header line when the file is new).
//
// A write that does not take the whole line (a full disk, a file size limit) is undone: the
// file is cut back to where the line began, so the record never holds half a line and the
// next line, of this run or a later one, starts on a line of its own. The caller then ends
// the run: a station must not go on with cameras it can no longer record.

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vx::cli {

struct RecordLine {
    std::string serial, mac, type;
    std::string addressBefore, addressAfter;
    std::string firmwareBefore, firmwareAfter;
    std::string cloudId;
    std::string command;
    std::string outcome; // "success", "failure", "skipped" or "not-found"
    std::string status;  // the row's final status text
    std::string start, end; // ISO 8601 local time
    // Why: "not-supported", "conflict", "no-session", "already", or the failed step's name.
    std::string reason;
    // Whether the change was read back from the camera: "true", "false", or empty where
    // nothing could be read back (JSON null).
    std::string verified;
    // The step or section that failed (empty when none did).
    std::string failedStep;
};

// The record's fields in their order (a CSV's columns, a JSON object's keys, an SQLite table's
// columns). A literal field is JSON's true/false, null when empty.
struct RecordField {
    const char* name;
    std::string RecordLine::*member;
    bool literal = false;
};
std::span<const RecordField> RecordFields();
// The field of a line by its name; null for a name the record does not have.
std::string* RecordFieldNamed(RecordLine& line, std::string_view name);

class RecordTableWriter;

class ProductionRecord final {
public:
    ProductionRecord();
    ~ProductionRecord();
    ProductionRecord(const ProductionRecord&) = delete;
    ProductionRecord& operator=(const ProductionRecord&) = delete;

    // Opens (creates) the file for appending; false with the reason when it cannot be written.
    // Texts are UTF-8. A path ending in ".db" or starting with "sqlite:" is an SQLite file
    // (cli/SqliteRecord.h), a "postgresql://" or "postgres://" URI a PostgreSQL database
    // (cli/PostgresRecord.h); their rows carry `station`.
    bool open(const std::string& path, std::string& error, const std::string& station = {});
    // False when the line could not be written whole (the file is then as it was before).
    bool append(const RecordLine& line);
    bool isOpen() const;
    // Why the last open or append failed: "<path>: <reason>".
    const std::string& error() const { return m_error; }

    static std::string JsonLine(const RecordLine& line);
    static std::string CsvLine(const RecordLine& line);

private:
    bool writeLine(const std::string& bytes);

    int m_fd = -1;
    std::unique_ptr<RecordTableWriter> m_table; // an SQL record's writer
    bool m_csv = false;
    std::string m_path;
    std::string m_error;
};

} // namespace vx::cli
