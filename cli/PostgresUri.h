#pragma once
// A PostgreSQL record is named by libpq's connection URI: postgresql://[USER[:PASSWORD]@][HOST]
// [:PORT][/DATABASE][?KEY=VALUE&...]. Whatever the runner prints about it names the server
// without its password: the userinfo's password and any password= parameter are masked, in the
// URI shown and in a message that quotes some of it back (libpq echoes a malformed piece).

#include <string>
#include <string_view>

namespace vx::cli {

// True for a record path that names a PostgreSQL database: "postgresql://..." or "postgres://...".
bool IsPostgresRecord(std::string_view path);

// The URI as it may be shown: every password in it (the userinfo's, password= parameters')
// written as "***".
std::string ShownPostgresUri(std::string_view uri);

// `message` with every password of `uri`, as written and percent-decoded, replaced by "***".
std::string WithoutPasswords(std::string message, std::string_view uri);

} // namespace vx::cli
