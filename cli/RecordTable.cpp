/*
 * Builds the SQL text and row values that every SQL record shares, so the table's columns, the
 * insert's parameters and a row's values all follow one order: station, then RecordFields() in
 * turn.
 */
#include "cli/RecordTable.h"

namespace vx::cli {
namespace {

constexpr std::string_view StationColumn = "station";

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

} // namespace

std::string CreateRecordTableSql(std::string_view idColumn)
{
    // The id column text goes in as given, type included (SQLite passes "id INTEGER PRIMARY KEY"),
    // and every other column is TEXT.
    std::string columns = std::string(idColumn) + ", " + Quoted(StationColumn) + " TEXT";
    for (const RecordField& field : RecordFields())
        columns += ", " + Quoted(field.name) + " TEXT";
    return "CREATE TABLE IF NOT EXISTS " + Quoted(RecordTableName) + " (" + columns + ")";
}

std::string InsertRecordSql(const std::function<std::string(int)>& placeholder)
{
    std::string names = Quoted(StationColumn);
    std::string values = placeholder(1);
    int index = 1;
    for (const RecordField& field : RecordFields()) {
        names += ", " + Quoted(field.name);
        // Parameters are numbered 1 for the station, then 2 up to fields+1, matching
        // RecordRowValueCount(); a placeholder that ignores its index, like SQLite's "?", still
        // lines up by position.
        values += ", " + placeholder(++index);
    }
    return "INSERT INTO " + Quoted(RecordTableName) + " (" + names + ") VALUES (" + values + ")";
}

// The ordering needs the id column given to CreateRecordTableSql to be named id.
std::string SelectRecordSql() { return "SELECT * FROM " + Quoted(RecordTableName) + " ORDER BY id"; }

std::vector<const std::string*> RecordRowValues(const std::string& station, const RecordLine& line)
{
    std::vector<const std::string*> values{&station};
    values.reserve(RecordFields().size() + 1);
    for (const RecordField& field : RecordFields()) {
        const std::string& value = line.*field.member;
        values.push_back(field.literal && value.empty() ? nullptr : &value);
    }
    return values;
}

int RecordRowValueCount() { return static_cast<int>(RecordFields().size()) + 1; }

void StoreColumn(StoredLine& stored, std::string_view column, std::string text)
{
    if (column == StationColumn)
        stored.station = std::move(text);
    else if (std::string* field = RecordFieldNamed(stored.line, column))
        *field = std::move(text);
}

} // namespace vx::cli
