#include "cli/PostgresRecord.h"

#include <libpq-fe.h>

namespace vx::cli {
namespace {

constexpr const char* InsertStatement = "vexmund_record_insert";
// The advisory lock that stations creating the table take ("vexmund" in ASCII): two stations
// starting at once must not both create it, which one of them would see fail on the catalog.
constexpr const char* CreationLock = "SELECT pg_advisory_xact_lock(33387294542292580)";

} // namespace

bool PostgresRecord::open(const std::string& uri, const std::string& station, std::string& error)
{
    m_station = station;
    m_open = m_connection.open(uri) && createTable() && prepareInsert();
    if (!m_open)
        error = m_connection.error();
    return m_open;
}

bool PostgresRecord::createTable()
{
    // A station that may only insert into a table made for it must not need the right to create
    // one: a table that is there is taken as it is.
    const std::string exists = "SELECT to_regclass('\"" + std::string(RecordTableName) + "\"') IS NOT NULL";
    const PostgresResult found(PQexec(m_connection.handle(), exists.c_str()));
    if (!PostgresSucceeded(found.get()))
        return m_connection.fail("the table \"record\" cannot be looked up", found.get());
    if (PQntuples(found.get()) == 1 && std::string_view(PQgetvalue(found.get(), 0, 0)) == "t")
        return true;
    return m_connection.execute(std::string("BEGIN; ") + CreationLock + "; " +
                                    CreateRecordTableSql("id BIGSERIAL PRIMARY KEY") + "; COMMIT",
                                "the table \"record\" cannot be created");
}

bool PostgresRecord::prepareInsert()
{
    const std::string insert = InsertRecordSql([](int index) { return "$" + std::to_string(index); });
    const PostgresResult prepared(
        PQprepare(m_connection.handle(), InsertStatement, insert.c_str(), RecordRowValueCount(), nullptr));
    return PostgresSucceeded(prepared.get()) || m_connection.fail("the row's statement cannot be prepared", prepared.get());
}

bool PostgresRecord::insert(const RecordLine& line)
{
    std::vector<const char*> texts;
    // A null value is SQL's NULL: the record's JSON null.
    for (const std::string* value : RecordRowValues(m_station, line))
        texts.push_back(value ? value->c_str() : nullptr);
    // Outside a transaction block the INSERT is its own transaction: the row is there whole, or not.
    const PostgresResult inserted(PQexecPrepared(m_connection.handle(), InsertStatement, static_cast<int>(texts.size()),
                                                 texts.data(), nullptr, nullptr, 0));
    return PostgresSucceeded(inserted.get()) || m_connection.fail("the row could not be written", inserted.get());
}

bool PostgresRecord::append(const RecordLine& line)
{
    if (!m_open)
        return m_connection.fail("not open");
    if (insert(line))
        return true;
    // The server restarted or the network dropped the connection: one new connection, the row
    // again. A row the server refused is not sent twice.
    if (!m_connection.lost())
        return false;
    return m_connection.reconnect() && prepareInsert() && insert(line);
}

bool ReadPostgresRecord(const std::string& uri, std::vector<StoredLine>& lines, std::string& error)
{
    PostgresConnection connection;
    if (!connection.open(uri)) {
        error = connection.error();
        return false;
    }
    const PostgresResult rows(PQexec(connection.handle(), SelectRecordSql().c_str()));
    if (!PostgresSucceeded(rows.get())) {
        connection.fail("the table \"record\" cannot be read", rows.get());
        error = connection.error();
        return false;
    }
    const int columns = PQnfields(rows.get());
    for (int row = 0; row < PQntuples(rows.get()); ++row) {
        StoredLine stored;
        for (int column = 0; column < columns; ++column)
            StoreColumn(stored, PQfname(rows.get(), column),
                        PQgetisnull(rows.get(), row, column) ? std::string() : PQgetvalue(rows.get(), row, column));
        lines.push_back(std::move(stored));
    }
    return true;
}

} // namespace vx::cli
