// The runner's parts without a camera: how texts are made printable, how the record writes a
// line whole or not at all, and how the command line takes option values.
#include "cli/CliOptions.h"
#include "cli/PrintableText.h"
#include "cli/ProductionRecord.h"
#include "cli/SqliteRecord.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/resource.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vx::cli {
namespace {

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PrintableText, ControlCharactersBecomeVisibleEscapes)
{
    const struct {
        std::string in, out;
    } cases[] = {
        {"V5.6.2", "V5.6.2"},
        {"大门入口 A-1", "大门入口 A-1"},
        {"a\nb", "a\\nb"},
        {"a\r\nFORGED", "a\\r\\nFORGED"},
        {"col\tumn", "col\\tumn"},
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {"title\x1b]0;owned\x07", "title\\x1b]0;owned\\x07"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7f"},
        {"csi\xC2\x9B" "31m", "csi\\u009b31m"}, // U+009B, the one-character CSI
        {"\xC2\xA0nbsp", "\xC2\xA0nbsp"},       // U+00A0 is printable
        {"back\\slash", "back\\slash"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrintableText(c.in), c.out) << c.out;
        EXPECT_EQ(PrintableText(QString::fromUtf8(c.in.data(), static_cast<qsizetype>(c.in.size()))), c.out) << c.out;
    }
}

RecordLine Line(const std::string& serial, const std::string& firmware)
{
    RecordLine line;
    line.serial = serial;
    line.firmwareBefore = firmware;
    line.command = "reboot";
    line.outcome = "success";
    line.status = "重启设备成功";
    return line;
}

TEST(ProductionRecord, CsvFieldsCarryNoControlCharacters)
{
    const std::string csv = ProductionRecord::CsvLine(Line("ST1", "V1\r\nST9,forged\x1b[2K"));
    EXPECT_EQ(csv.find_first_of(std::string("\r\x1b")), std::string::npos) << csv;
    EXPECT_EQ(csv.find('\n'), csv.size() - 1) << csv;
    EXPECT_NE(csv.find(",\"V1\\r\\nST9,forged\\x1b[2K\","), std::string::npos) << csv;
}

// Writes stop at the file size limit (RLIMIT_FSIZE, as a full disk stops them) in the middle
// of a line: the line is taken back whole, and once room is back the next line starts where
// the last whole one ended.
TEST(ProductionRecord, ALineThatDoesNotFitIsTakenBackWhole)
{
    QTemporaryDir dir;
    for (const char* name : {"record.jsonl", "record.csv"}) {
        const std::string path = dir.filePath(QString::fromLatin1(name)).toStdString();
        ProductionRecord record;
        std::string error;
        ASSERT_TRUE(record.open(path, error)) << error;
        ASSERT_TRUE(record.append(Line("ST1", "V1")));
        const std::string before = Read(path);

        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = saved;
        tight.rlim_cur = before.size() + 10; // the next line fits only in part
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
        const bool appended = record.append(Line("ST2", "V2"));
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        EXPECT_FALSE(appended) << name;
        EXPECT_NE(record.error().find(path), std::string::npos) << record.error();
        EXPECT_EQ(Read(path), before) << name;
        ASSERT_TRUE(record.append(Line("ST3", "V3"))) << record.error();
        const RecordLine next = Line("ST3", "V3");
        const bool csv = std::string(name).ends_with(".csv");
        EXPECT_EQ(Read(path), before + (csv ? ProductionRecord::CsvLine(next) : ProductionRecord::JsonLine(next)));
    }
}

bool Parse(std::vector<std::string> words, CliOptions& options, std::string& error)
{
    std::vector<char*> argv;
    static char program[] = "vexmund-cli";
    argv.push_back(program);
    for (std::string& word : words)
        argv.push_back(word.data());
    return ParseCliOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(CliOptions, AnOptionsValueNeverStartsWithTwoDashes)
{
    const struct {
        std::vector<std::string> words;
        const char* error; // nullptr: accepted
    } cases[] = {
        {{"reboot", "--all", "--record", "--dir", "/srv/station"}, "--record needs a value"},
        {{"reboot", "--all", "--dir", "--record", "r.csv"}, "--dir needs a value"},
        {{"reboot", "--serial", "--all"}, "--serial needs a value"},
        {{"qr", "CID", "--out", "--serial"}, "--out needs a value"},
        {{"reboot", "--all", "--record", "-r.csv", "--dir", "/srv/station"}, nullptr}, // one dash is a name
        {{"reboot", "--all", "--record", "r.csv", "--dir", "/srv/station"}, nullptr},
    };
    for (const auto& c : cases) {
        CliOptions options;
        std::string error;
        const bool parsed = Parse(c.words, options, error);
        std::string line;
        for (const std::string& word : c.words)
            line += word + " ";
        EXPECT_EQ(parsed, c.error == nullptr) << line << ": " << error;
        if (c.error) {
            EXPECT_EQ(error, c.error);
        } else {
            EXPECT_EQ(options.directory, "/srv/station");
        }
    }
}

// --sections goes to the apply step that lists none of its own, in a command or a chain; the
// station-mode switches belong to the modes they shape.
TEST(CliOptions, SectionsDryRunAndSkipPresentGoWhereTheyMeanSomething)
{
    const struct {
        std::vector<std::string> words;
        const char* error;                 // nullptr: accepted
        std::vector<std::string> sections; // of the last step, when accepted
    } cases[] = {
        {{"--watch", "--chain", "set-ip,apply", "--sections", "Overlay"}, nullptr, {"Overlay"}},
        {{"--watch", "--chain", "apply:Encode", "--sections", "Overlay"},
         "--sections belongs to apply (or to a chain's apply step without sections of its own)", {}},
        {{"--watch", "--chain", "set-ip", "--sections", "Overlay"},
         "--sections belongs to apply (or to a chain's apply step without sections of its own)", {}},
        {{"apply", "--all", "--sections", "Overlay, Encode"}, nullptr, {"Overlay", "Encode"}},
        {{"reboot", "--all", "--dry-run"}, nullptr, {}},
        {{"--watch", "--chain", "reboot", "--dry-run"},
         "--dry-run belongs to one command over cameras (not to --watch, scan, qr, label or records)", {}},
        {{"scan", "--dry-run"},
         "--dry-run belongs to one command over cameras (not to --watch, scan, qr, label or records)", {}},
        {{"--watch", "--chain", "reboot", "--skip-present"}, nullptr, {}},
        {{"reboot", "--all", "--skip-present"}, "--skip-present belongs to --watch", {}},
    };
    for (const auto& c : cases) {
        CliOptions options;
        std::string error;
        const bool parsed = Parse(c.words, options, error);
        EXPECT_EQ(parsed, c.error == nullptr) << c.words[0] << " " << c.words.back() << ": " << error;
        if (c.error)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_EQ(options.chain.back().sections, c.sections) << c.words.back();
    }
}

} // namespace
} // namespace vx::cli

namespace vx::cli {
namespace {

// Every row of an SQLite record as "station|serial|outcome|verified" (verified NULL as "null").
std::vector<std::string> SqliteRows(const std::string& file)
{
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT station, serial, outcome, verified FROM record ORDER BY id", -1, &query, nullptr);
    while (query && sqlite3_step(query) == SQLITE_ROW) {
        std::string row;
        for (int column = 0; column < 4; ++column) {
            const unsigned char* text = sqlite3_column_text(query, column);
            row += std::string(column ? "|" : "") + (text ? reinterpret_cast<const char*>(text) : "null");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return rows;
}

// Several writers (each its own connection, as two runners are) append to one SQLite record at
// once: every row arrives whole, none is lost, and each keeps its station.
TEST(SqliteRecordTest, WritersAppendingAtOnceLoseNothing)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath(QStringLiteral("line.db")).toStdString();
    constexpr int Writers = 3;
    constexpr int RowsEach = 150;
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (int w = 0; w < Writers; ++w)
        writers.emplace_back([&, w] {
            ProductionRecord record;
            std::string error;
            if (!record.open("sqlite:" + file, error, "station-" + std::to_string(w))) {
                ++failures;
                return;
            }
            for (int i = 0; i < RowsEach; ++i) {
                RecordLine line;
                line.serial = "S" + std::to_string(w) + "-" + std::to_string(i);
                line.outcome = i % 2 ? "success" : "failure";
                line.verified = i % 3 == 0 ? "" : "true";
                if (!record.append(line))
                    ++failures;
            }
        });
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(failures.load(), 0);
    const std::vector<std::string> rows = SqliteRows(file);
    ASSERT_EQ(rows.size(), static_cast<size_t>(Writers * RowsEach));
    for (int w = 0; w < Writers; ++w)
        for (int i = 0; i < RowsEach; ++i) {
            const std::string expected = "station-" + std::to_string(w) + "|S" + std::to_string(w) + "-" +
                                         std::to_string(i) + "|" + (i % 2 ? "success" : "failure") + "|" +
                                         (i % 3 == 0 ? "null" : "true");
            EXPECT_EQ(std::count(rows.begin(), rows.end(), expected), 1) << expected;
        }
}

TEST(SqliteRecordTest, WhatNamesAnSqliteRecord)
{
    const struct {
        const char* path;
        bool sqlite;
        const char* file;
    } cases[] = {
        {"line.db", true, "line.db"},         {"sqlite:/tmp/line", true, "/tmp/line"},
        {"line.jsonl", false, "line.jsonl"}, {"line.csv", false, "line.csv"},
        {".db", false, ".db"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSqliteRecord(c.path), c.sqlite) << c.path;
        EXPECT_EQ(SqliteFile(c.path), c.file) << c.path;
    }
    ProductionRecord record;
    std::string error;
    QTemporaryDir dir;
    EXPECT_FALSE(record.open("sqlite:" + dir.path().toStdString() + "/missing/line.db", error, "s"));
    EXPECT_NE(error.find("cannot be used as a record"), std::string::npos) << error;
}

} // namespace
} // namespace vx::cli
