#pragma once
// What the SQL records share (an SQLite file, a PostgreSQL database): the table "record", its
// columns (an id the database numbers, "station", then the record's fields in their order, all
// text), a row's values in that order, and a stored row put back into a line. Each database
// keeps only its own dialect: the id column's type and how a statement names its parameters.

#include "cli/ProductionRecord.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::cli {

// A line as a table holds it: the record's fields and the station that wrote it.
struct StoredLine {
    std::string station; // the SQL records only
    RecordLine line;
};

// The table every SQL record writes to and reads from.
inline constexpr std::string_view RecordTableName = "record";

// CREATE TABLE IF NOT EXISTS "record" (<idColumn>, "station" TEXT, "serial" TEXT, ...).
std::string CreateRecordTableSql(std::string_view idColumn);
// INSERT INTO "record" ("station", "serial", ...) VALUES (<placeholder(1)>, <placeholder(2)>, ...).
std::string InsertRecordSql(const std::function<std::string(int)>& placeholder);
// Every row, in the order written.
std::string SelectRecordSql();
// The values of one row in the insert's order: the station, then the line's fields. Null stands
// for SQL's NULL: a literal field left empty (JSON's null). The pointers point into the arguments.
std::vector<const std::string*> RecordRowValues(const std::string& station, const RecordLine& line);
// How many values a row has.
int RecordRowValueCount();
// Puts a stored column's text where it belongs: the station, or the field of that name. Other
// columns (the id, a column added by someone else) are left out.
void StoreColumn(StoredLine& stored, std::string_view column, std::string text);

// An SQL record's writer, as ProductionRecord holds it once opened.
class RecordTableWriter {
public:
    virtual ~RecordTableWriter() = default;
    // One row, committed; false with the reason in error().
    virtual bool append(const RecordLine& line) = 0;
    virtual const std::string& error() const = 0;
};

} // namespace vx::cli
