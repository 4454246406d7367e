#pragma once
// The production record in a shared PostgreSQL database, for a line of stations on several PCs:
// one row per camera and command in the table "record", the same columns as an SQLite record
// (cli/RecordTable.h) after an id the server numbers. Each row is one INSERT of a prepared
// statement in its own transaction, its values passed as parameters. A lost connection is made
// again once and the row sent again; otherwise the append fails with libpq's message.

#include "cli/PostgresConnection.h"
#include "cli/PostgresUri.h"
#include "cli/RecordTable.h"

#include <string>
#include <vector>

namespace vx::cli {

class PostgresRecord final : public RecordTableWriter {
public:
    // Connects and creates the table when it is missing; false with the reason.
    bool open(const std::string& uri, const std::string& station, std::string& error);
    bool append(const RecordLine& line) override;
    const std::string& error() const override { return m_connection.error(); }

private:
    bool createTable();
    bool prepareInsert();
    bool insert(const RecordLine& line);

    PostgresConnection m_connection;
    std::string m_station;
    bool m_open = false;
};

// Every row of the table "record" at `uri`, in the order written; false with the reason.
bool ReadPostgresRecord(const std::string& uri, std::vector<StoredLine>& lines, std::string& error);

} // namespace vx::cli
