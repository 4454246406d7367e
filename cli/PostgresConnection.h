#pragma once
// One connection to the server of a PostgreSQL record (cli/PostgresUri.h), as the runner makes
// it: the loopback guard asked before any packet, every wait bounded (connecting, a statement,
// a silent network), texts in UTF-8, and every message naming the server without a password.

#include <memory>
#include <string>
#include <string_view>

struct pg_conn;
struct pg_result;

namespace vx::cli {

// libpq's result, freed when it goes.
struct PostgresResultFree {
    void operator()(pg_result* result) const;
};
using PostgresResult = std::unique_ptr<pg_result, PostgresResultFree>;

// True when a result says the statement ran (with or without rows).
bool PostgresSucceeded(const pg_result* result);

class PostgresConnection final {
public:
    PostgresConnection() = default;
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // Connects to the server the URI names; false with the reason in error(). With
    // VEXMUND_NET_GUARD=loopback only a Unix socket or an address in 127.0.0.0/8 is allowed.
    bool open(const std::string& uri);
    // A new connection with the same parameters after the last one was lost; false with why.
    bool reconnect();
    // True when the connection is gone: the server ended it, or the network did.
    bool lost() const;
    // Runs statements without parameters; false with the reason, "<what>: <libpq's message>".
    bool execute(const std::string& sql, std::string_view what);
    pg_conn* handle() const { return m_connection; }

    // Sets error() to "<URI shown>: <what>: <libpq's message>" (the result's when given) on one
    // line without a password; returns false.
    bool fail(std::string_view what, const pg_result* result = nullptr);
    const std::string& error() const { return m_error; }

private:
    bool setUpSession();

    pg_conn* m_connection = nullptr;
    std::string m_uri;
    std::string m_error;
};

} // namespace vx::cli
