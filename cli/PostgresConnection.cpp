#include "cli/PostgresConnection.h"

#include "cli/PostgresUri.h"
#include "platform/NetGuard.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <vector>

namespace vx::cli {
namespace {

// The runner's bounds, given before the URI so that its own settings win: a server that does
// not answer, or a network that goes silent under a connection, ends the wait instead of a
// station hanging on its record.
constexpr const char* BoundKeywords[][2] = {
    {"connect_timeout", "10"},       {"keepalives", "1"},        {"keepalives_idle", "30"},
    {"keepalives_interval", "10"},   {"keepalives_count", "3"},  {"tcp_user_timeout", "30000"},
    {"fallback_application_name", "vexmund-cli"},
};
// A row waits at most this long for the server (a lock, a busy server).
constexpr const char* StatementTimeout = "SET statement_timeout = '30s'";

// libpq's messages run over lines with indented hints ("ERROR:  ...\n\tIs the server ...");
// the runner prints one line.
std::string OneLine(std::string_view message)
{
    std::string out;
    bool blank = false;
    for (const char c : message) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// A value of the URI's, else libpq's default from the environment.
std::string OptionOrEnvironment(const PQconninfoOption* options, std::string_view keyword, const char* variable)
{
    for (const PQconninfoOption* option = options; option->keyword; ++option)
        if (keyword == option->keyword && option->val && *option->val)
            return option->val;
    const char* value = std::getenv(variable);
    return value ? value : "";
}

std::vector<std::string> CommaSeparated(const std::string& text)
{
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == ',')
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    return parts;
}

bool LoopbackAddress(const std::string& text)
{
    uint32_t address = 0;
    return vx::platform::ParseIpv4(text, address) && vx::platform::IsLoopbackAddress(address);
}

// With the loopback guard on, the URI (and libpq's environment) may name only Unix sockets and
// addresses in 127.0.0.0/8. A host name is refused rather than resolved: resolving it may send
// a packet already. So is a service, whose file may name any host.
bool GuardAllows(const PQconninfoOption* options, std::string& why)
{
    if (!vx::platform::NetGuardLoopbackOnly())
        return true;
    if (!OptionOrEnvironment(options, "service", "PGSERVICE").empty()) {
        why = "a service names its host elsewhere, which VEXMUND_NET_GUARD=loopback forbids";
        return false;
    }
    for (const std::string& host : CommaSeparated(OptionOrEnvironment(options, "host", "PGHOST"))) {
        const bool socket = host.empty() || host.front() == '/' || host.front() == '@';
        if (!socket && !LoopbackAddress(host)) {
            why = "the host " + host + " is not a Unix socket or an address in 127.0.0.0/8, which "
                  "VEXMUND_NET_GUARD=loopback forbids";
            return false;
        }
    }
    for (const std::string& address : CommaSeparated(OptionOrEnvironment(options, "hostaddr", "PGHOSTADDR")))
        if (!address.empty() && !LoopbackAddress(address)) {
            why = "the address " + address + " is outside 127.0.0.0/8, which VEXMUND_NET_GUARD=loopback forbids";
            return false;
        }
    return true;
}

} // namespace

void PostgresResultFree::operator()(pg_result* result) const { PQclear(result); }

bool PostgresSucceeded(const pg_result* result)
{
    const ExecStatusType status = PQresultStatus(result);
    return result && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK);
}

PostgresConnection::~PostgresConnection() { PQfinish(m_connection); }

bool PostgresConnection::fail(std::string_view what, const pg_result* result)
{
    std::string message = result ? PQresultErrorMessage(result) : "";
    if (message.empty())
        message = m_connection ? PQerrorMessage(m_connection) : "no connection";
    m_error = ShownPostgresUri(m_uri) + ": " + std::string(what) + ": " + WithoutPasswords(OneLine(message), m_uri);
    return false;
}

bool PostgresConnection::open(const std::string& uri)
{
    m_uri = uri;
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.c_str(), &parseError);
    if (!options) {
        const std::string why = parseError ? parseError : "out of memory";
        PQfreemem(parseError);
        m_error = ShownPostgresUri(uri) + ": not a valid connection URI: " + WithoutPasswords(OneLine(why), uri);
        return false;
    }
    std::string refused;
    const bool allowed = GuardAllows(options, refused);
    PQconninfoFree(options);
    if (!allowed) {
        m_error = ShownPostgresUri(uri) + ": " + refused;
        return false;
    }

    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (const auto& [keyword, value] : BoundKeywords) {
        keywords.push_back(keyword);
        values.push_back(value);
    }
    keywords.push_back("dbname");
    values.push_back(uri.c_str());
    // After the URI, so that it holds: the record's texts are UTF-8.
    keywords.push_back("client_encoding");
    values.push_back("UTF8");
    if (vx::platform::NetGuardLoopbackOnly()) {
        // GSSAPI encryption may ask a Kerberos server elsewhere before the first byte to ours.
        keywords.push_back("gssencmode");
        values.push_back("disable");
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    m_connection = PQconnectdbParams(keywords.data(), values.data(), 1);
    if (PQstatus(m_connection) != CONNECTION_OK)
        return fail("cannot connect");
    return setUpSession();
}

bool PostgresConnection::reconnect()
{
    if (!m_connection)
        return open(m_uri);
    PQreset(m_connection);
    if (PQstatus(m_connection) != CONNECTION_OK)
        return fail("cannot connect again");
    return setUpSession();
}

bool PostgresConnection::lost() const { return !m_connection || PQstatus(m_connection) == CONNECTION_BAD; }

bool PostgresConnection::execute(const std::string& sql, std::string_view what)
{
    const PostgresResult result(PQexec(m_connection, sql.c_str()));
    return PostgresSucceeded(result.get()) || fail(what, result.get());
}

bool PostgresConnection::setUpSession()
{
    // The server's notices ("relation already exists, skipping") are not for the station's
    // operator; libpq would print them on standard error.
    PQsetNoticeProcessor(m_connection, [](void*, const char*) {}, nullptr);
    return execute(StatementTimeout, "cannot set the statement time-out");
}

} // namespace vx::cli
