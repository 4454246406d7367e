/*
 * Reads a production record back into a list of StoredLine, from a PostgreSQL URI, an SQLite file,
 * a CSV file or a JSON Lines file, choosing the source as the writer does. Wanted then picks the
 * lines asked for by serial, start time and outcome. PrintRecords prints the picked lines as CSV,
 * JSON Lines or a tab-separated table. It returns 2 when the record cannot be read and 0
 * otherwise.
 */
#include "cli/RecordReader.h"

#include "cli/CliOptions.h"
#include "cli/PostgresRecord.h"
#include "cli/PrintableText.h"
#include "cli/SqliteRecord.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <sqlite3.h>

#include <algorithm>
#include <fstream>

namespace vx::cli {
namespace {

// Lines that are not JSON objects, whether blank or malformed, are skipped, and keys the record
// does not have are ignored.
bool ReadJsonLines(const std::string& path, std::vector<StoredLine>& lines)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    for (std::string text; std::getline(in, text);) {
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text));
        if (!document.isObject())
            continue;
        StoredLine stored;
        const QJsonObject object = document.object();
        // Booleans come back as "true" or "false", matching the literal verified field; a null or
        // any other non-string value becomes empty text.
        for (auto it = object.begin(); it != object.end(); ++it)
            if (std::string* field = RecordFieldNamed(stored.line, it.key().toStdString()))
                *field = it->isBool() ? (it->toBool() ? "true" : "false") : it->toString().toStdString();
        lines.push_back(std::move(stored));
    }
    return true;
}

// One CSV line as the record writes it: fields holding a comma or a quote are quoted, a quote
// inside doubled.
std::vector<std::string> CsvFields(const std::string& text)
{
    // Starts with one empty field, so an empty line gives one empty field; a carriage return is
    // dropped anywhere. Example: a,"b,""c""",d gives a, then b,"c", then d.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted && c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    return fields;
}

bool ReadCsv(const std::string& path, std::vector<StoredLine>& lines)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string text;
    // An empty file is a record with no lines, not an error.
    if (!std::getline(in, text))
        return true;
    // Fields are matched to columns by the header's names, so the column order may differ and
    // unknown columns are ignored.
    const std::vector<std::string> header = CsvFields(text);
    while (std::getline(in, text)) {
        const std::vector<std::string> values = CsvFields(text);
        // A line whose field count differs from the header's cannot be matched column by column,
        // so it is skipped.
        if (values.size() != header.size())
            continue;
        StoredLine stored;
        for (size_t i = 0; i < header.size(); ++i)
            if (std::string* field = RecordFieldNamed(stored.line, header[i]))
                *field = values[i];
        lines.push_back(std::move(stored));
    }
    return true;
}

bool ReadSqlite(const std::string& file, std::vector<StoredLine>& lines, std::string& error)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;
    const bool opened = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
                        sqlite3_prepare_v2(db, SelectRecordSql().c_str(), -1, &query, nullptr) == SQLITE_OK;
    if (!opened) {
        // A null handle means SQLite could not allocate one; finalizing or closing a null handle
        // does nothing.
        error = file + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_finalize(query);
        sqlite3_close(db);
        return false;
    }
    while (sqlite3_step(query) == SQLITE_ROW) {
        StoredLine stored;
        for (int column = 0; column < sqlite3_column_count(query); ++column) {
            const unsigned char* value = sqlite3_column_text(query, column);
            // A NULL column is read as empty text.
            StoreColumn(stored, sqlite3_column_name(query, column), value ? reinterpret_cast<const char*>(value) : "");
        }
        lines.push_back(std::move(stored));
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return true;
}

bool Wanted(const CliOptions& options, const StoredLine& stored)
{
    // A serial must match exactly. since is compared as text, so a start equal to or after it
    // passes. failedOnly keeps every outcome except success, including skipped and not-found.
    const RecordLine& line = stored.line;
    if (!options.serials.empty() &&
        std::find(options.serials.begin(), options.serials.end(), line.serial) == options.serials.end())
        return false;
    // ISO 8601 texts of one form order as their times do.
    if (!options.since.empty() && line.start < options.since)
        return false;
    return !options.failedOnly || line.outcome != "success";
}

} // namespace

bool ReadRecord(const std::string& source, std::vector<StoredLine>& lines, std::string& error)
{
    // A URI first: a database may well be named "line.db".
    if (IsPostgresRecord(source))
        return ReadPostgresRecord(source, lines, error);
    if (IsSqliteRecord(source))
        return ReadSqlite(SqliteFile(source), lines, error);
    // With no URI or SQLite form, the .csv suffix picks CSV and any other name is read as JSON
    // Lines.
    const bool csv = source.size() >= 4 && source.compare(source.size() - 4, 4, ".csv") == 0;
    if (!(csv ? ReadCsv(source, lines) : ReadJsonLines(source, lines))) {
        error = source + ": cannot be read";
        return false;
    }
    return true;
}

int PrintRecords(const CliOptions& options, std::FILE* out, std::FILE* err)
{
    std::vector<StoredLine> lines;
    std::string error;
    if (!ReadRecord(options.recordSource, lines, error)) {
        std::fprintf(err, "vexmund-cli: %s\n", PrintableText(error).c_str());
        return 2;
    }
    // Headers are printed before filtering, so they appear even when no line is wanted.
    if (options.format == "csv") {
        std::string header;
        for (const RecordField& field : RecordFields())
            header += std::string(header.empty() ? "" : ",") + field.name;
        std::fprintf(out, "%s\n", header.c_str());
    } else if (options.format == "table") {
        std::fprintf(out, "station\tserial\tcommand\toutcome\treason\tverified\tstart\tend\n");
    }
    for (const StoredLine& stored : lines) {
        if (!Wanted(options, stored))
            continue;
        const RecordLine& l = stored.line;
        if (options.format == "csv")
            std::fputs(ProductionRecord::CsvLine(l).c_str(), out);
        else if (options.format == "jsonl")
            std::fputs(ProductionRecord::JsonLine(l).c_str(), out);
        else {
            // Each field made printable on its own: the tabs between them are the table's.
            std::string row;
            for (const std::string* field : {&stored.station, &l.serial, &l.command, &l.outcome, &l.reason})
                row += PrintableText(*field) + "\t";
            // An empty verified is shown as null, as in the JSON form; each field is escaped on
            // its own, so a tab inside a field cannot shift the columns.
            row += (l.verified.empty() ? std::string("null") : PrintableText(l.verified)) + "\t" +
                   PrintableText(l.start) + "\t" + PrintableText(l.end);
            std::fprintf(out, "%s\n", row.c_str());
        }
    }
    return 0;
}

} // namespace vx::cli
