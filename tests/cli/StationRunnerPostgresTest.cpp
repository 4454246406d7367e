// The station runner writing its record to a shared PostgreSQL, as a line of stations does: the
// runner as a process against the simulator daemon, a private server of the test's own
// (tests/support/PrivatePostgres.h), and `records` reading the table back.

#include "support/PrivatePostgres.h"
#include "support/RefusingPort.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "StationRunnerFixture.h"

namespace {

constexpr const char* Password = "Pw0rd-never-shown";

class StationRunnerPostgresTest : public StationRunnerTest {
protected:
    void SetUp() override
    {
        if (!server.found())
            GTEST_SKIP() << server.problem();
        ASSERT_TRUE(server.running()) << server.problem();
        ASSERT_TRUE(server.createDatabase("line")) << server.problem();
        StationRunnerTest::SetUp();
    }

    // The database's URI, with a password, as one shell word.
    std::string uri() const { return vx::test::ShellWord(server.uri("line", Password)); }

    std::vector<std::string> sqlLines(const std::string& statement) const
    {
        const CommandRun run = server.sql("line", statement);
        EXPECT_EQ(run.status, 0) << statement << ": " << run.out;
        std::vector<std::string> all;
        std::istringstream text(run.out);
        for (std::string line; std::getline(text, line);)
            all.push_back(line);
        return all;
    }

    // Every row of the table as the server holds it (id, station and each field), in id order.
    QJsonArray tableRows() const
    {
        const CommandRun run = server.sql("line", "SELECT json_agg(r ORDER BY id) FROM record r");
        EXPECT_EQ(run.status, 0) << run.out;
        return QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).array();
    }

    static std::vector<QJsonObject> jsonLines(const std::string& text)
    {
        std::vector<QJsonObject> objects;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            objects.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
        return objects;
    }

    vx::test::PrivatePostgres server;
};

// A field of a JSON line as the table's text holds it: true/false as words, null as null.
QJsonValue AsTableText(const QJsonValue& value)
{
    return value.isBool() ? QJsonValue(value.toBool() ? QStringLiteral("true") : QStringLiteral("false")) : value;
}

// A run writes its rows; `records --format jsonl` prints exactly what the table holds, field
// for field, and its filters keep the lines they name.
TEST_F(StationRunnerPostgresTest, ARecordRoundTripsThroughRecords)
{
    const CommandRun run = cli("reboot --all --station S1 --record " + uri());
    EXPECT_EQ(run.status, 1) << run.out; // ST2 refuses the login
    EXPECT_EQ(run.out.find(Password), std::string::npos) << run.out;
    const QJsonArray table = tableRows();
    ASSERT_EQ(table.size(), 3);

    const CommandRun all = cli("records " + uri() + " --format jsonl");
    EXPECT_EQ(all.status, 0) << all.out;
    const std::vector<QJsonObject> printed = jsonLines(all.out);
    ASSERT_EQ(printed.size(), 3u) << all.out;
    for (int i = 0; i < 3; ++i) {
        const QJsonObject row = table[i].toObject();
        EXPECT_EQ(row.size(), printed[i].size() + 2) << "the id and the station besides the fields";
        EXPECT_EQ(row.value("station").toString(), "S1");
        for (auto field = printed[i].begin(); field != printed[i].end(); ++field)
            EXPECT_EQ(AsTableText(field.value()), row.value(field.key())) << field.key().toStdString();
    }
    EXPECT_EQ(printed[0].value("serial").toString(), "ST1");
    EXPECT_EQ(printed[0].value("verified"), QJsonValue(true));
    EXPECT_EQ(printed[1].value("outcome").toString(), "skipped");
    EXPECT_EQ(printed[1].value("reason").toString(), "no-session");
    EXPECT_TRUE(printed[1].value("verified").isNull());

    const std::vector<std::string> lines = [&] {
        std::vector<std::string> split;
        std::istringstream in(all.out);
        for (std::string line; std::getline(in, line);)
            split.push_back(line + "\n");
        return split;
    }();
    const struct {
        const char* filter;
        std::string expected;
    } filters[] = {
        {" --failed", lines[1]},
        {" --serial ST3", lines[2]},
        {" --serial ST1,ST3", lines[0] + lines[2]},
        {" --serial ST1 --failed", ""},
        {" --since 9999-01-01", ""},
    };
    for (const auto& f : filters) {
        const CommandRun filtered = cli("records " + uri() + f.filter + " --format jsonl");
        EXPECT_EQ(filtered.status, 0) << f.filter << ": " << filtered.out;
        EXPECT_EQ(filtered.out, f.expected) << f.filter;
    }
    const CommandRun shown = cli("records " + uri());
    EXPECT_NE(shown.out.find("S1\tST2\treboot\tskipped\tno-session\tnull\t"), std::string::npos) << shown.out;

    EXPECT_NE(control("state ST1").find("reboots=1\n"), std::string::npos) << control("state ST1");
    EXPECT_NE(control("state ST2").find("reboots=0\n"), std::string::npos) << control("state ST2");
    EXPECT_NE(control("state ST3").find("reboots=1\n"), std::string::npos) << control("state ST3");
}

// Two stations (each its own folder, as on two PCs) run at once, over and over, into one
// database that has no table yet: every run's row is there once.
TEST_F(StationRunnerPostgresTest, TwoRunnersAppendingAtOnceLoseNothingAndDoubleNothing)
{
    constexpr int Runs = 4;
    std::string line;
    for (const char* station : {"A", "B"}) {
        const std::string folder = path(station);
        std::filesystem::create_directory(folder);
        const std::string serial = station == std::string("A") ? "ST1" : "ST3";
        line += "( for i in $(seq " + std::to_string(Runs) + "); do " + environment() +
                " " VEXMUND_BINARY_DIR "/bin/vexmund-cli reboot --serial " + serial + " --station " + station +
                " --record " + uri() + " --dir " + folder + " >/dev/null 2>&1; echo " + station + " $?; done ) & ";
    }
    const CommandRun both = RunCommand(line + "wait");
    // Each run's exit status, one line each: every run of both stations succeeded.
    std::vector<std::string> statuses;
    std::istringstream said(both.out);
    for (std::string status; std::getline(said, status);)
        statuses.push_back(status);
    std::sort(statuses.begin(), statuses.end());
    std::vector<std::string> expected(Runs, "A 0");
    expected.insert(expected.end(), Runs, "B 0");
    EXPECT_EQ(statuses, expected) << both.out;

    EXPECT_EQ(sqlLines("SELECT station, serial, outcome, count(*) FROM record GROUP BY 1, 2, 3 ORDER BY 1"),
              (std::vector<std::string>{"A|ST1|success|" + std::to_string(Runs), "B|ST3|success|" + std::to_string(Runs)}));
    EXPECT_EQ(sqlLines("SELECT count(DISTINCT id) FROM record"), std::vector<std::string>{std::to_string(2 * Runs)});
    EXPECT_NE(control("state ST1").find("reboots=" + std::to_string(Runs) + "\n"), std::string::npos);
    EXPECT_NE(control("state ST3").find("reboots=" + std::to_string(Runs) + "\n"), std::string::npos);
}

// The first station makes the table, the next appends to it; a station without --station
// writes the host name.
TEST_F(StationRunnerPostgresTest, ATableMadeByOneStationIsAppendedByAnother)
{
    ASSERT_EQ(sqlLines("SELECT to_regclass('record') IS NULL"), std::vector<std::string>{"t"});
    const CommandRun first = cli("reboot --serial ST1 --station line-1 --record " + uri());
    EXPECT_EQ(first.status, 0) << first.out;
    ASSERT_EQ(sqlLines("SELECT to_regclass('record') IS NULL"), std::vector<std::string>{"f"});
    const CommandRun second = cli("reboot --serial ST3 --record " + uri());
    EXPECT_EQ(second.status, 0) << second.out;

    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(sqlLines("SELECT station, serial, command, outcome FROM record ORDER BY id"),
              (std::vector<std::string>{"line-1|ST1|reboot|success", std::string(host) + "|ST3|reboot|success"}));
    const CommandRun shown = cli("records " + uri());
    EXPECT_NE(shown.out.find("line-1\tST1\treboot\tsuccess\t"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find(std::string(host) + "\tST3\treboot\tsuccess\t"), std::string::npos) << shown.out;
    EXPECT_NE(control("state ST1").find("reboots=1\n"), std::string::npos);
    EXPECT_NE(control("state ST3").find("reboots=1\n"), std::string::npos);
}

// A record that cannot be reached is the command line's failure (status 2), said before any
// camera is touched, naming the server and never its password; reading it back fails alike.
TEST_F(StationRunnerPostgresTest, AnUnreachableServerIsRefusedBeforeAnyCamera)
{
    const vx::test::RefusingPort refusing;
    ASSERT_GT(refusing.port(), 0);
    const std::string stopped = server.uri("line", Password);
    server.stop();
    const struct {
        std::string uri;
        std::string said;
    } cases[] = {
        {stopped, "connection to server on socket \"" + server.folder() + "/.s.PGSQL.5432\" failed"},
        {"postgresql://line:" + std::string(Password) + "@127.0.0.1:" + std::to_string(refusing.port()) + "/line",
         "connection to server at \"127.0.0.1\", port " + std::to_string(refusing.port()) + " failed"},
        {"postgres://line:" + std::string(Password) + "@10.40.0.250/line",
         "the host 10.40.0.250 is not a Unix socket or an address in 127.0.0.0/8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        const CommandRun run = cli("reboot --all --record " + vx::test::ShellWord(c.uri));
        EXPECT_EQ(run.status, 2) << run.out;
        const std::string shown = c.uri.substr(0, c.uri.find(':', 12) + 1) + "***@";
        EXPECT_NE(run.out.find("cannot write the record: " + shown), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find(Password), std::string::npos) << run.out;
        const CommandRun read = cli("records " + vx::test::ShellWord(c.uri));
        EXPECT_EQ(read.status, 2) << read.out;
        EXPECT_NE(read.out.find(c.said), std::string::npos) << read.out;
        EXPECT_EQ(read.out.find(Password), std::string::npos) << read.out;
    }
    EXPECT_NE(control("state ST1").find("logins-accepted=0\n"), std::string::npos) << control("state ST1");
}

} // namespace
