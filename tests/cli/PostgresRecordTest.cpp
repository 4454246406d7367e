// The PostgreSQL record without a camera: which paths name one, that no password is ever
// shown, the loopback guard, and the writer against a private server (concurrent writers, a
// lost connection, a station that may only insert, values that look like SQL).
#include "cli/PostgresRecord.h"
#include "cli/ProductionRecord.h"
#include "cli/RecordReader.h"
#include "platform/NetGuard.h"
#include "support/PrivatePostgres.h"
#include "support/RefusingPort.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vx::cli {
namespace {

TEST(PostgresUri, WhatNamesAPostgresRecord)
{
    const struct {
        const char* path;
        bool postgres;
    } cases[] = {
        {"postgresql://line@dbhost/line", true}, {"postgres://dbhost/line", true},
        {"postgresql:///line?host=/run/pg", true}, {"postgresql:/line", false},
        {"POSTGRESQL://dbhost/line", false},      {"line.db", false},
        {"sqlite:/tmp/line.db", false},           {"line.jsonl", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPostgresRecord(c.path), c.postgres) << c.path;

    // A database named like an SQLite file is still a database: the URI is looked at first,
    // for writing and for reading.
    const std::string uri = "postgresql://line@/line.db?host=/nonexistent/vexmund&port=5432";
    ProductionRecord record;
    std::string error;
    EXPECT_FALSE(record.open(uri, error, "s1"));
    EXPECT_NE(error.find("cannot connect"), std::string::npos) << error;
    std::vector<StoredLine> lines;
    EXPECT_FALSE(ReadRecord(uri, lines, error));
    EXPECT_NE(error.find("cannot connect"), std::string::npos) << error;
}

TEST(PostgresUri, PasswordsAreNeverShown)
{
    const struct {
        const char* uri;
        const char* shown;
        const char* message;  // as libpq might quote the URI back
        const char* cleaned;
    } cases[] = {
        {"postgresql://line:s3cret@dbhost/line", "postgresql://line:***@dbhost/line",
         "password authentication failed (s3cret)", "password authentication failed (***)"},
        {"postgres://line@dbhost:5433/line", "postgres://line@dbhost:5433/line", "refused", "refused"},
        // Percent-encoded: masked as written and as decoded.
        {"postgresql://u:p%40ss@h/db", "postgresql://u:***@h/db", "token \"p%40ss\" or p@ss", "token \"***\" or ***"},
        {"postgresql://h/db?user=a&password=p%26q&sslmode=require", "postgresql://h/db?user=a&password=***&sslmode=require",
         "p&q", "***"},
        {"postgresql://u:one@/db?host=/tmp/s&password=two", "postgresql://u:***@/db?host=/tmp/s&password=***",
         "one two", "*** ***"},
        // An '@' after the first '?': libpq may take what comes before it for the user; it is masked all the same.
        {"postgresql://h/db?password=a@b", "postgresql://h/db?password=***", "a@b", "***"},
        {"postgresql://u@h/db?x=1", "postgresql://u@h/db?x=1", "u h db", "u h db"},
        // A '?' inside the userinfo's password: what follows looks like parameters to the mask.
        {"postgresql://u:x?password=y@h/db", "postgresql://u:***", "x?password=y", "***"},
        // A '/' left unencoded in the password: libpq sees no userinfo, the mask sees the password.
        {"postgresql://u:a/b@h/db", "postgresql://u:***@h/db", "a/b", "***"},
        // A password that holds another's text is masked whole.
        {"postgresql://u:ab@h/db?password=abab", "postgresql://u:***@h/db?password=***", "abab", "***"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownPostgresUri(c.uri), c.shown) << c.uri;
        EXPECT_EQ(WithoutPasswords(c.message, c.uri), c.cleaned) << c.uri;
    }
}

// With the loopback guard on, a host outside 127.0.0.0/8, a name (resolving it may send a
// packet) or a service is refused before libpq is asked to connect; a socket and a loopback
// address reach libpq (here nothing answers). No message holds the password.
TEST(PostgresConnectionTest, TheLoopbackGuardRefusesHostsBeforeConnecting)
{
    vx::platform::SetNetGuardLoopbackOnly(true);
    const vx::test::RefusingPort refusing;
    ASSERT_GT(refusing.port(), 0);
    const struct {
        std::string uri;
        const char* pgHost; // libpq's environment default, when the URI has no host
        const char* said;
    } cases[] = {
        {"postgresql://line:pw1@db.example/line", nullptr, "the host db.example is not a Unix socket"},
        {"postgresql://line:pw1@10.1.2.3:5432/line", nullptr, "the host 10.1.2.3 is not a Unix socket"},
        {"postgresql://line:pw1@127.0.0.1,db.example/line", nullptr, "the host db.example"},
        {"postgresql://line:pw1@/line?hostaddr=192.168.1.5", nullptr, "the address 192.168.1.5 is outside"},
        {"postgresql://line:pw1@/line?service=line", nullptr, "a service names its host elsewhere"},
        {"postgresql://line:pw1@/line", "db.example", "the host db.example"},
        {"postgresql://line:pw1@/line?host=/nonexistent/vexmund", nullptr, "cannot connect: connection to server on socket"},
        {"postgresql://line:pw1@127.0.0.1:" + std::to_string(refusing.port()) + "/line", nullptr,
         "cannot connect: connection to server at \"127.0.0.1\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        if (c.pgHost)
            setenv("PGHOST", c.pgHost, 1);
        PostgresConnection connection;
        const bool opened = connection.open(c.uri);
        unsetenv("PGHOST");
        EXPECT_FALSE(opened);
        EXPECT_NE(connection.error().find(c.said), std::string::npos) << connection.error();
        EXPECT_EQ(connection.error().find("pw1"), std::string::npos) << connection.error();
        EXPECT_EQ(connection.error().rfind(ShownPostgresUri(c.uri) + ": ", 0), 0u) << connection.error();
    }
}

// A private server with a fresh database "line" for each case.
class PostgresRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.found())
            GTEST_SKIP() << server.problem();
        ASSERT_TRUE(server.running()) << server.problem();
        ASSERT_TRUE(server.createDatabase("line")) << server.problem();
    }

    std::string uri(const std::string& password = "pw-never-shown") const { return server.uri("line", password); }

    // The rows of the table as "station|serial|outcome|verified" (NULL as "null"), in id order.
    std::vector<std::string> rows() const
    {
        const CommandRun run =
            server.sql("line", "SELECT station, serial, outcome, verified FROM record ORDER BY id");
        EXPECT_EQ(run.status, 0) << run.out;
        std::vector<std::string> all;
        std::istringstream text(run.out);
        for (std::string line; std::getline(text, line);)
            all.push_back(line);
        return all;
    }

    static RecordLine Line(const std::string& serial, const std::string& outcome, const std::string& verified)
    {
        RecordLine line;
        line.serial = serial;
        line.command = "reboot";
        line.outcome = outcome;
        line.verified = verified;
        return line;
    }

    vx::test::PrivatePostgres server;
};

// Several writers (each its own connection, as stations are) start at once on a database
// without the table and append: the table is made once, and every row is there exactly once
// with its station.
TEST_F(PostgresRecordTest, WritersAppendingAtOnceLoseNothingAndDoubleNothing)
{
    constexpr int Writers = 4;
    constexpr int RowsEach = 60;
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (int w = 0; w < Writers; ++w)
        writers.emplace_back([&, w] {
            ProductionRecord record;
            std::string error;
            if (!record.open(uri(), error, "station-" + std::to_string(w))) {
                ADD_FAILURE() << error;
                ++failures;
                return;
            }
            for (int i = 0; i < RowsEach; ++i)
                if (!record.append(Line("S" + std::to_string(w) + "-" + std::to_string(i),
                                        i % 2 ? "success" : "failure", i % 3 == 0 ? "" : "true")))
                    ++failures;
        });
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(failures.load(), 0);
    const std::vector<std::string> all = rows();
    ASSERT_EQ(all.size(), static_cast<size_t>(Writers * RowsEach));
    for (int w = 0; w < Writers; ++w)
        for (int i = 0; i < RowsEach; ++i) {
            const std::string expected = "station-" + std::to_string(w) + "|S" + std::to_string(w) + "-" +
                                         std::to_string(i) + "|" + (i % 2 ? "success" : "failure") + "|" +
                                         (i % 3 == 0 ? "null" : "true");
            EXPECT_EQ(std::count(all.begin(), all.end(), expected), 1) << expected;
        }
    // Each writer's rows in the order it wrote them: the ids follow the commits.
    for (int w = 0; w < Writers; ++w) {
        int next = 0;
        for (const std::string& row : all) {
            if (row.rfind("station-" + std::to_string(w) + "|", 0) == 0) {
                EXPECT_EQ(row.find("|S" + std::to_string(w) + "-" + std::to_string(next++) + "|"), row.find('|'))
                    << row;
            }
        }
    }
}

// The connection is lost between two rows: the writer connects once more and sends the row;
// each row is in the table once.
TEST_F(PostgresRecordTest, ALostConnectionIsMadeAgainAndTheRowSent)
{
    const struct {
        const char* how;
        std::function<void()> lose;
    } cases[] = {
        {"the server ends the session",
         [&] {
             const CommandRun run = server.sql(
                 "line", "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE application_name = "
                         "'vexmund-cli'");
             EXPECT_EQ(run.out, "1\n");
         }},
        {"the server restarts",
         [&] {
             server.stop();
             ASSERT_TRUE(server.start()) << server.problem();
         }},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ProductionRecord record;
        std::string error;
        ASSERT_TRUE(record.open(uri(), error, c.how)) << error;
        ASSERT_TRUE(record.append(Line("before", "success", "true"))) << record.error();
        c.lose();
        EXPECT_TRUE(record.append(Line("after", "success", "true"))) << record.error();
        expected.push_back(std::string(c.how) + "|before|success|true");
        expected.push_back(std::string(c.how) + "|after|success|true");
    }
    EXPECT_EQ(rows(), expected);
}

// A server that is gone and stays gone: the one new connection fails too, and the append fails
// with libpq's reason, naming the server without its password.
TEST_F(PostgresRecordTest, AServerThatStaysGoneFailsTheAppendWithLibpqsReason)
{
    ProductionRecord record;
    std::string error;
    ASSERT_TRUE(record.open(uri(), error, "s1")) << error;
    ASSERT_TRUE(record.append(Line("ST1", "success", "true"))) << record.error();
    server.stop();
    EXPECT_FALSE(record.append(Line("ST2", "success", "true")));
    const std::string& said = record.error();
    EXPECT_EQ(said.rfind(ShownPostgresUri(uri()) + ": cannot connect again: ", 0), 0u) << said;
    EXPECT_NE(said.find("connection to server on socket \"" + server.folder()), std::string::npos) << said;
    EXPECT_EQ(said.find("pw-never-shown"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), std::string::npos) << said;
}

// A line's database administrator made the table and lets the stations only insert and read:
// such a station appends without the right to create tables. Without the table and the right,
// opening fails with the server's reason.
TEST_F(PostgresRecordTest, AStationThatMayOnlyInsertAppendsToATableMadeForIt)
{
    {
        ProductionRecord maker;
        std::string error;
        ASSERT_TRUE(maker.open(uri(), error, "admin")) << error; // makes the table
        ASSERT_TRUE(maker.append(Line("ST0", "success", ""))) << maker.error();
    }
    for (const char* statement :
         {"CREATE ROLE station LOGIN", "REVOKE CREATE ON SCHEMA public FROM PUBLIC",
          "GRANT SELECT, INSERT ON record TO station", "GRANT USAGE ON SEQUENCE record_id_seq TO station"}) {
        const CommandRun run = server.sql("line", statement);
        ASSERT_EQ(run.status, 0) << statement << ": " << run.out;
    }
    const std::string stationUri = "postgresql://station@/line?host=" + server.folder() + "&port=5432";
    ProductionRecord record;
    std::string error;
    ASSERT_TRUE(record.open(stationUri, error, "s2")) << error;
    ASSERT_TRUE(record.append(Line("ST1", "failure", "false"))) << record.error();
    EXPECT_EQ(rows(), (std::vector<std::string>{"admin|ST0|success|null", "s2|ST1|failure|false"}));
    std::vector<StoredLine> read;
    ASSERT_TRUE(ReadRecord(stationUri, read, error)) << error;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].station, "s2");
    EXPECT_EQ(read[1].line.verified, "false");

    ASSERT_TRUE(server.createDatabase("empty")) << server.problem();
    ASSERT_EQ(server.sql("empty", "REVOKE CREATE ON SCHEMA public FROM PUBLIC").status, 0);
    ProductionRecord refused;
    EXPECT_FALSE(refused.open("postgresql://station@/empty?host=" + server.folder() + "&port=5432", error, "s3"));
    EXPECT_NE(error.find("the table \"record\" cannot be created: ERROR: permission denied for schema public"),
              std::string::npos)
        << error;
}

// Values that look like SQL, quotes, backslashes, placeholders and any text go in as
// parameters and come back exactly; a field that says nothing could be known comes back empty.
TEST_F(PostgresRecordTest, ValuesArePassedAsParametersAndComeBackExactly)
{
    RecordLine hostile = Line("ST1'); DROP TABLE record; --", "failure", "");
    hostile.status = "写入成功，回读不一致: \"Overlay\" \\ $1 %s\ttab\nline";
    hostile.reason = "E'\\x00' $$quoted$$";
    hostile.mac = "02:00:00:03:00:01";
    ProductionRecord record;
    std::string error;
    ASSERT_TRUE(record.open(uri(), error, "s'1")) << error;
    ASSERT_TRUE(record.append(hostile)) << record.error();
    ASSERT_TRUE(record.append(Line("ST2", "success", "true"))) << record.error();
    std::vector<StoredLine> read;
    ASSERT_TRUE(ReadRecord(uri(), read, error)) << error;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].station, "s'1");
    EXPECT_EQ(ProductionRecord::JsonLine(read[0].line), ProductionRecord::JsonLine(hostile));
    EXPECT_EQ(read[1].line.serial, "ST2");
    EXPECT_EQ(server.sql("line", "SELECT count(*) FROM record WHERE verified IS NULL").out, "1\n");
}

} // namespace
} // namespace vx::cli
