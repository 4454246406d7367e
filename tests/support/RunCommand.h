#pragma once
// Runs a shell command as a user would and collects what it printed (standard output, and
// standard error when the command redirects it) and its exit status.

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct CommandRun {
    int status = -1; // exit status; -1 when the command did not end normally (killed, no shell)
    std::string out;
};

inline CommandRun RunCommand(const std::string& command)
{
    CommandRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, got);
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}
