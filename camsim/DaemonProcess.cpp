/*
 * Starts the simulator binary as a child whose standard output is a pipe, reads its announcement
 * lines, then closes the pipe. A first line starting with "ready " gives the address, and up to
 * two further lines are kept for announced(). The object owns the child: signal, waitExit and stop
 * act only while it has not been reaped, and the destructor kills and reaps a child still running.
 */
#include "camsim/DaemonProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawn so the child inherits this process's environment.
extern char** environ;

namespace vx::camsim {
namespace {

using Clock = std::chrono::steady_clock;

// Clamps at 0 because a negative timeout would make poll block without limit.
int msLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The first line written to fd (with its newline), as far as it came before the end of the
// output or the deadline; a daemon that hangs before its first line must not hang the caller.
std::string readFirstLine(int fd, int wallMs)
{
    constexpr size_t MaxLine = 256;
    const auto deadline = Clock::now() + std::chrono::milliseconds(wallMs);
    std::string line;
    // Reads one byte at a time so nothing past the newline is consumed and the next call starts at
    // the next line; at most 256 bytes.
    while (line.size() < MaxLine && (line.empty() || line.back() != '\n')) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, msLeft(deadline)) <= 0)
            break;
        char c = 0;
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != 1)
            break;
        line.push_back(c);
    }
    return line;
}

} // namespace

DaemonProcess::DaemonProcess(const std::vector<std::string>& args, int firstLineWallMs, const std::string& program)
{
    int fds[2];
    // O_CLOEXEC keeps the pipe out of other children; the dup2 copy that becomes the child's
    // standard output does not carry that flag, so it survives the exec.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::vector<std::string> words;
    words.reserve(args.size() + 1);
    // An empty program means the camsim binary in the build tree.
    words.push_back(program.empty() ? std::string(VEXMUND_BINARY_DIR) + "/bin/camsim" : program);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // On failure m_pid is -1, and every other method then treats the object as having no process.
    if (posix_spawn(&m_pid, words.front().c_str(), &actions, nullptr, argv.data(), environ) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end is closed so that a read sees end of output once the child closes or
    // exits.
    close(fds[1]);
    if (m_pid > 0)
        m_firstLine = readFirstLine(fds[0], firstLineWallMs);
    // The web and onvif lines leave with "ready" in one write: they are there already.
    for (int i = 0; i < 2 && m_firstLine.rfind("ready ", 0) == 0; ++i)
        m_announcements += readFirstLine(fds[0], 1000);
    // The daemon ignores a closed pipe; nothing it prints later is wanted.
    close(fds[0]);
}

DaemonProcess::~DaemonProcess()
{
    if (m_pid > 0 && !m_exited) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

std::string DaemonProcess::address() const
{
    if (m_firstLine.rfind("ready ", 0) != 0)
        return {};
    // Skips the six characters of "ready " and strips trailing CR and LF, so "ready X\r\n" gives
    // "X".
    std::string address = m_firstLine.substr(6);
    address.erase(address.find_last_not_of("\r\n") + 1);
    return address;
}

std::string DaemonProcess::announced(const std::string& key) const
{
    // The prepended newline makes the key match only at a line start; "at" in the prefixed text is
    // the key's start in m_announcements. For "web A\nonvif B\n" and key "onvif", at is 6 and
    // start is 12, where "B" is.
    const size_t at = ("\n" + m_announcements).find("\n" + key + " ");
    if (at == std::string::npos)
        return {};
    const size_t start = at + key.size() + 1;
    // The value runs to the end of its line, or to the end of the text when no line break follows.
    return m_announcements.substr(start, m_announcements.find_first_of("\r\n", start) - start);
}

void DaemonProcess::signal(int number)
{
    if (m_pid > 0 && !m_exited)
        kill(m_pid, number);
}

// Polls with WNOHANG every 5 ms until the deadline. The status is cached, so later calls return
// it; death by a signal is reported as 128, and -1 means a timeout or no process.
int DaemonProcess::waitExit(int wallMs)
{
    if (m_exited)
        return m_exitStatus;
    if (m_pid <= 0)
        return -1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(wallMs);
    for (;;) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_exited = true;
            m_exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            return m_exitStatus;
        }
        if (Clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// SIGTERM first; when the child has not exited within wallMs it is killed and reaped with a
// blocking wait.
void DaemonProcess::stop(int wallMs)
{
    if (m_pid <= 0 || m_exited)
        return;
    kill(m_pid, SIGTERM);
    if (waitExit(wallMs) >= 0)
        return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_exited = true;
    m_exitStatus = 128;
}

} // namespace vx::camsim
