#pragma once
// A private PostgreSQL server for a test or a benchmark: initdb into a temporary folder, the
// server listening only on a Unix socket in that folder (no TCP port at all), trust
// authentication for its one superuser, and stopped when the object goes (pg_ctl stop -m fast).
//
// A crashed test leaves no server behind: the server runs under timeout(1) with a bounded
// lifetime, and timeout gets a parent-death signal that it passes on to the server (SIGINT,
// PostgreSQL's fast shutdown), so the server ends with the process that started it.
//
// initdb, pg_ctl and postgres refuse to run as root: as root they run as Debian's
// unprivileged account "postgres", which owns the folder; otherwise as the user.

#include "support/RunCommand.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vx::test {

// `text` as one word of a POSIX shell line.
inline std::string ShellWord(const std::string& text)
{
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The folder of initdb, pg_ctl and postgres: pg_config's, else the newest of Debian's
// /usr/lib/postgresql/*/bin, else the PATH's; empty when the server is not installed.
inline std::string PostgresServerDirectory()
{
    namespace fs = std::filesystem;
    const auto holdsServer = [](const fs::path& dir) {
        std::error_code error;
        return fs::exists(dir / "initdb", error) && fs::exists(dir / "postgres", error) &&
               fs::exists(dir / "pg_ctl", error);
    };
    std::string configured = RunCommand("pg_config --bindir 2>/dev/null").out;
    configured.erase(std::remove(configured.begin(), configured.end(), '\n'), configured.end());
    if (!configured.empty() && holdsServer(configured))
        return configured;
    std::vector<fs::path> debian;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error))
        if (holdsServer(entry.path() / "bin"))
            debian.push_back(entry.path() / "bin");
    // Version folders are numbers: the longest name, then the greatest, is the newest.
    std::sort(debian.begin(), debian.end(), [](const fs::path& a, const fs::path& b) {
        const std::string x = a.parent_path().filename(), y = b.parent_path().filename();
        return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
    if (!debian.empty())
        return debian.back();
    std::string onPath = RunCommand("command -v initdb 2>/dev/null").out;
    onPath.erase(std::remove(onPath.begin(), onPath.end(), '\n'), onPath.end());
    return onPath.empty() ? std::string() : fs::path(onPath).parent_path().string();
}

class PrivatePostgres {
public:
    static constexpr const char* Superuser = "vexmund";
    static constexpr int Port = 5432; // names the socket file only: nothing listens on TCP

    // Makes the cluster and starts the server; it ends after `lifetimeSeconds` at the latest.
    explicit PrivatePostgres(int lifetimeSeconds = 600) : m_lifetime(lifetimeSeconds)
    {
        m_bin = PostgresServerDirectory();
        if (m_bin.empty()) {
            m_problem = "no PostgreSQL server programs (initdb, pg_ctl, postgres): the postgresql package";
            return;
        }
        m_found = true;
        if (::geteuid() == 0) {
            const passwd* account = ::getpwnam("postgres");
            if (!account) {
                m_problem = "running as root, and there is no account \"postgres\" to run the server as";
                return;
            }
            m_uid = account->pw_uid;
            m_gid = account->pw_gid;
            m_asServerUser = "runuser -u postgres -- ";
        }
        char folder[] = "/tmp/vxpg.XXXXXX"; // short: a socket path holds at most 107 bytes
        if (!::mkdtemp(folder)) {
            m_problem = "no temporary folder";
            return;
        }
        m_folder = folder;
        if (::geteuid() == 0 && ::chown(folder, m_uid, m_gid) != 0) {
            m_problem = "the temporary folder cannot be given to postgres";
            return;
        }
        const CommandRun initdb = RunCommand(m_asServerUser + "timeout 120 " + ShellWord(m_bin + "/initdb") + " -D " +
                                             ShellWord(data()) + " -N -A trust -E UTF8 --locale=C -U " + Superuser +
                                             " 2>&1");
        if (initdb.status != 0) {
            m_problem = "initdb failed: " + initdb.out;
            return;
        }
        start();
    }

    ~PrivatePostgres()
    {
        stop();
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }

    PrivatePostgres(const PrivatePostgres&) = delete;
    PrivatePostgres& operator=(const PrivatePostgres&) = delete;

    // Whether the server programs are installed (a test without them is skipped).
    bool found() const { return m_found; }
    bool running() const { return m_server > 0; }
    // Why the server is not running.
    const std::string& problem() const { return m_problem; }
    // The folder of the cluster and of the server's socket.
    const std::string& folder() const { return m_folder; }

    // A connection URI for `database` over the socket; the password is ignored by the server
    // (trust), so a test can see where one would be printed.
    std::string uri(const std::string& database, const std::string& password = {}) const
    {
        return std::string("postgresql://") + Superuser + (password.empty() ? "" : ":" + password) + "@/" + database +
               "?host=" + m_folder + "&port=" + std::to_string(Port);
    }

    bool createDatabase(const std::string& name)
    {
        const CommandRun run = sql("postgres", "CREATE DATABASE \"" + name + "\"");
        if (run.status != 0)
            m_problem = "CREATE DATABASE " + name + ": " + run.out;
        return run.status == 0;
    }

    // One statement through psql: each row a line, its fields joined by '|', NULL as "null".
    CommandRun sql(const std::string& database, const std::string& statement) const
    {
        return RunCommand("timeout 60 " + ShellWord(m_bin + "/psql") +
                          " -X -q -A -t -F '|' -P null=null -v ON_ERROR_STOP=1 -h " + ShellWord(m_folder) + " -p " +
                          std::to_string(Port) + " -U " + Superuser + " -d " + ShellWord(database) + " -c " +
                          ShellWord(statement) + " 2>&1");
    }

    // Starts the server (again, after stop()); false with the reason in problem().
    bool start()
    {
        if (running())
            return true;
        const std::string log = m_folder + "/server.log";
        const std::vector<std::string> words = {
            "timeout", "-s", "INT", "-k", "10", std::to_string(m_lifetime), m_bin + "/postgres", "-D", data(),
            "-k", m_folder, "-p", std::to_string(Port), "-c", "listen_addresses=", "-c", "fsync=off",
            "-c", "shared_buffers=16MB"};
        std::string timeout = RunCommand("command -v timeout").out;
        timeout.erase(std::remove(timeout.begin(), timeout.end(), '\n'), timeout.end());
        std::vector<char*> argv;
        for (const std::string& word : words)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (timeout.empty() || logFd < 0) {
            m_problem = "no timeout program, or the server log cannot be made";
            if (logFd >= 0)
                ::close(logFd);
            return false;
        }
        if (::geteuid() == 0 && ::fchown(logFd, m_uid, m_gid) != 0) {
            ::close(logFd);
            m_problem = "the server log cannot be given to postgres";
            return false;
        }
        // The server is started here rather than through runuser: runuser would stand between
        // this process and timeout(1), and the parent-death signal would reach runuser instead.
        const pid_t parent = ::getpid();
        const pid_t child = ::fork();
        if (child == 0) {
            // Only what is safe between fork and exec in a process with threads.
            ::dup2(logFd, 1);
            ::dup2(logFd, 2);
            if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(m_gid) != 0 || ::setuid(m_uid) != 0))
                ::_exit(126);
            // After the change of user, which clears it.
            ::prctl(PR_SET_PDEATHSIG, SIGINT);
            if (::getppid() != parent)
                ::_exit(125);
            ::execv(timeout.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(logFd);
        if (child < 0) {
            m_problem = "fork failed";
            return false;
        }
        m_server = child;
        // Ready when it accepts connections; bounded, and given up when the server ended.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(m_server, &status, WNOHANG) == m_server) {
                m_server = -1;
                m_problem = "the server ended at its start: " + Read(log);
                return false;
            }
            if (RunCommand("timeout 10 " + ShellWord(m_bin + "/pg_isready") + " -q -h " + ShellWord(m_folder) + " -p " +
                           std::to_string(Port))
                    .status == 0) {
                m_problem.clear();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        m_problem = "the server did not accept connections within 60 s: " + Read(log);
        stop();
        return false;
    }

    // Stops the server (fast: open connections are ended) and waits for it, bounded.
    void stop()
    {
        if (!running())
            return;
        RunCommand(m_asServerUser + "timeout 60 " + ShellWord(m_bin + "/pg_ctl") + " stop -D " + ShellWord(data()) +
                   " -m fast -w -t 30 >/dev/null 2>&1");
        // timeout(1) ends with the server; should pg_ctl have failed, SIGINT is passed on.
        if (!Reaped(m_server, std::chrono::seconds(30))) {
            ::kill(m_server, SIGINT);
            if (!Reaped(m_server, std::chrono::seconds(30))) {
                ::kill(m_server, SIGKILL);
                ::waitpid(m_server, nullptr, 0);
            }
        }
        m_server = -1;
    }

private:
    std::string data() const { return m_folder + "/data"; }

    static bool Reaped(pid_t pid, std::chrono::seconds wait)
    {
        const auto until = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < until) {
            if (::waitpid(pid, nullptr, WNOHANG) == pid)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    static std::string Read(const std::string& file)
    {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    int m_lifetime;
    std::string m_bin;
    std::string m_folder;
    std::string m_asServerUser; // "runuser -u postgres -- " as root
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    pid_t m_server = -1; // timeout(1), the server's parent
    bool m_found = false;
    std::string m_problem;
};

} // namespace vx::test
