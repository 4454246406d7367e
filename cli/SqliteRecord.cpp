#include "cli/SqliteRecord.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace vx::cli {
namespace {

// How long a runner waits for another one's transaction before its own append fails.
constexpr int BusyWaitMs = 10000;
constexpr std::string_view SqlitePrefix = "sqlite:";

bool Busy(int result) { return result == SQLITE_BUSY || result == SQLITE_LOCKED; }

// Runs `step` again while another connection holds the lock, for at most the busy wait: the
// busy handler does not cover every case (two writers creating the file and switching it to
// WAL at once get SQLITE_BUSY at once).
template <typename Step>
int Retrying(Step step)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(BusyWaitMs);
    int result = step();
    while (Busy(result) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        result = step();
    }
    return result;
}

int Exec(sqlite3* db, const std::string& sql)
{
    return Retrying([&] { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); });
}

} // namespace

bool IsSqliteRecord(std::string_view path)
{
    return path.starts_with(SqlitePrefix) || (path.size() > 3 && path.ends_with(".db"));
}

std::string SqliteFile(std::string_view path)
{
    return std::string(path.starts_with(SqlitePrefix) ? path.substr(SqlitePrefix.size()) : path);
}

SqliteRecord::~SqliteRecord()
{
    sqlite3_finalize(m_insert);
    sqlite3_close(m_db);
}

bool SqliteRecord::fail(const char* what)
{
    m_error = m_file + ": " + what + ": " + (m_db ? sqlite3_errmsg(m_db) : "out of memory");
    return false;
}

bool SqliteRecord::open(const std::string& file, const std::string& station, std::string& error)
{
    m_file = file;
    m_station = station;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_FULLMUTEX;
    const std::string create = CreateRecordTableSql("id INTEGER PRIMARY KEY");
    const std::string insert = InsertRecordSql([](int) { return std::string("?"); });
    const bool ok = sqlite3_open_v2(file.c_str(), &m_db, flags, nullptr) == SQLITE_OK &&
                    sqlite3_busy_timeout(m_db, BusyWaitMs) == SQLITE_OK &&
                    Exec(m_db, "PRAGMA journal_mode=WAL") == SQLITE_OK && Exec(m_db, create) == SQLITE_OK &&
                    Retrying([&] { return sqlite3_prepare_v2(m_db, insert.c_str(), -1, &m_insert, nullptr); }) ==
                        SQLITE_OK;
    if (!ok) {
        fail("cannot be used as a record");
        error = m_error;
        return false;
    }
    return true;
}

bool SqliteRecord::append(const RecordLine& line)
{
    if (!m_insert)
        return fail("not open");
    sqlite3_reset(m_insert);
    sqlite3_clear_bindings(m_insert);
    int index = 1;
    for (const std::string* value : RecordRowValues(m_station, line)) {
        // The record's JSON null (a field that says "nothing could be known") is SQL's NULL.
        if (!value)
            sqlite3_bind_null(m_insert, index++);
        else
            sqlite3_bind_text(m_insert, index++, value->c_str(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
    }
    // A single statement is its own transaction: the row is in the file whole, or not at all.
    const int stepped = Retrying([&] {
        const int result = sqlite3_step(m_insert);
        if (Busy(result))
            sqlite3_reset(m_insert); // the bindings stay; the statement runs again
        return result;
    });
    if (stepped != SQLITE_DONE)
        return fail("the row could not be written");
    return true;
}

} // namespace vx::cli
