/*
 * Appends one RecordLine per call to the record a path names. A PostgreSQL or SQLite path goes to
 * a table writer; any other path is an append-only file holding JSON Lines, or CSV under a header
 * for a ".csv" name. kFields is the one field order used by the header, every CSV and JSON line,
 * and every lookup by name. Each file line is built whole in memory and handed to writeLine, which
 * cuts the file back to its earlier size when the write falls short.
 */
#include "cli/ProductionRecord.h"

#include "cli/PrintableText.h"
#include "cli/PostgresRecord.h"
#include "cli/SqliteRecord.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::cli {
namespace {

using Field = RecordField;

// CSV columns are matched by position, so new fields go only at the end; the third member marks
// verified as a JSON literal.
constexpr Field kFields[] = {
    {"serial", &RecordLine::serial},          {"mac", &RecordLine::mac},
    {"type", &RecordLine::type},              {"address_before", &RecordLine::addressBefore},
    {"address_after", &RecordLine::addressAfter}, {"firmware_before", &RecordLine::firmwareBefore},
    {"firmware_after", &RecordLine::firmwareAfter}, {"cloud_id", &RecordLine::cloudId},
    {"command", &RecordLine::command},        {"outcome", &RecordLine::outcome},
    {"status", &RecordLine::status},          {"start", &RecordLine::start},
    {"end", &RecordLine::end},
    // Last, so a CSV record begun before it keeps its columns in place.
    {"reason", &RecordLine::reason},
    // Added later still, after `reason`, for the same reason.
    {"verified", &RecordLine::verified, true},
    {"failed_step", &RecordLine::failedStep},
};

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Control bytes are escaped as the console output escapes them: a spreadsheet or a terminal
// showing the file must not be steered by a camera's text. Then the usual quoting.
std::string CsvField(const std::string& raw)
{
    // Newlines are already escapes at this point, so only a comma or a quote needs quoting: He
    // said "hi", ok becomes "He said ""hi"", ok".
    const std::string text = PrintableText(raw);
    if (text.find_first_of(",\"") == std::string::npos)
        return text;
    std::string out = "\"";
    for (const char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Loops because write may take fewer bytes than asked. An interrupted call is retried, and a write
// of zero bytes is reported as EIO so that errno explains the false.
bool WriteWhole(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::span<const RecordField> RecordFields() { return kFields; }

std::string* RecordFieldNamed(RecordLine& line, std::string_view name)
{
    // Searches by exact name, one field after another. An unknown name gives null, which lets
    // readers skip keys and columns they do not know.
    for (const Field& field : kFields)
        if (name == field.name)
            return &(line.*field.member);
    return nullptr;
}

ProductionRecord::ProductionRecord() = default;

ProductionRecord::~ProductionRecord()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ProductionRecord::isOpen() const { return m_fd >= 0 || m_table; }

bool ProductionRecord::open(const std::string& path, std::string& error, const std::string& station)
{
    m_path = path;
    // A URI first: a database may well be named "line.db".
    if (IsPostgresRecord(path)) {
        auto postgres = std::make_unique<PostgresRecord>();
        if (!postgres->open(path, station, error))
            return false;
        m_table = std::move(postgres);
        return true;
    }
    if (IsSqliteRecord(path)) {
        auto sqlite = std::make_unique<SqliteRecord>();
        if (!sqlite->open(SqliteFile(path), station, error))
            return false;
        m_table = std::move(sqlite);
        return true;
    }
    m_csv = path.size() >= 4 && path.compare(path.size() - 4, 4, ".csv") == 0;
    // O_NOFOLLOW refuses a symbolic link as the last part of the path. The fstat check below
    // refuses anything that is not a regular file, such as a FIFO or a device.
    m_fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    struct stat info {};
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = path + ": " + (m_fd < 0 ? std::strerror(errno) : "not a regular file");
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        return false;
    }
    // Only an empty file gets the header; an existing CSV keeps its first line as the header.
    if (m_csv && info.st_size == 0) {
        std::string header;
        for (const Field& field : kFields)
            header += std::string(header.empty() ? "" : ",") + field.name;
        if (!writeLine(header + "\n")) {
            error = m_error;
            ::close(m_fd);
            m_fd = -1;
            return false;
        }
    }
    return true;
}

std::string ProductionRecord::JsonLine(const RecordLine& line)
{
    std::string out = "{";
    for (const Field& field : kFields)
    {
        const std::string& value = line.*field.member;
        // A literal field is written bare, so "true" becomes true and empty becomes null; every
        // other field becomes a JSON string.
        const std::string json = !field.literal ? JsonString(value) : value.empty() ? std::string("null") : value;
        // out holds only "{" until the first field, so size() > 1 means a comma is needed.
        out += std::string(out.size() > 1 ? "," : "") + JsonString(field.name) + ":" + json;
    }
    return out + "}\n";
}

std::string ProductionRecord::CsvLine(const RecordLine& line)
{
    std::string out;
    for (const Field& field : kFields)
        out += std::string(&field == kFields ? "" : ",") + CsvField(line.*field.member);
    return out + "\n";
}

bool ProductionRecord::append(const RecordLine& line)
{
    // The SQL writer's own error text is copied so that error() answers for every kind of record.
    if (m_table) {
        const bool written = m_table->append(line);
        if (!written)
            m_error = m_table->error();
        return written;
    }
    if (m_fd < 0) {
        m_error = m_path + ": not open";
        return false;
    }
    return writeLine(m_csv ? CsvLine(line) : JsonLine(line));
}

bool ProductionRecord::writeLine(const std::string& bytes)
{
    // The file is opened for appending: the line begins at the end it has now.
    struct stat before {};
    // O_APPEND puts every write at the end, so the size before the write is where this line starts
    // and where to cut back to.
    if (::fstat(m_fd, &before) != 0) {
        m_error = m_path + ": " + std::strerror(errno);
        return false;
    }
    if (WriteWhole(m_fd, bytes))
        return true;
    const int failure = errno;
    m_error = m_path + ": " + std::strerror(failure);
    // Cutting back removes any partial bytes, so the next line still starts a line of its own; if
    // the cut fails too, both reasons are kept.
    if (::ftruncate(m_fd, before.st_size) != 0)
        m_error += std::string(" (and the part of the line written could not be removed: ") + std::strerror(errno) +
                   ")";
    return false;
}

} // namespace vx::cli
