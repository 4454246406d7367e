#pragma once
// The station runner's command line: one command, the devices it runs over (the equivalent of
// ticking rows), where the settings live, how the window's Yes/No questions are answered, and
// the production record.

#include <string>
#include <vector>

namespace vx::cli {

struct CliOptions {
    std::string command;               // scan, set-ip, all-network, sync-time, reboot, restore
    std::string argument;              // on|off for all-network, simple|full for restore
    bool all = false;                  // --all
    std::vector<std::string> serials;  // --serial A,B
    std::vector<std::string> addresses; // --ip A,B
    std::string adapter;               // --adapter ADDRESS: the adapter choice of the window
    std::string directory;             // --dir: Config.ini and config.dat (default: beside the program)
    std::string record;                // --record FILE: JSON Lines, or CSV for a name ending in .csv
    bool waitOnTimeout = false;        // --on-timeout wait|give-up (default give-up)
    bool selectAllWhenNone = false;    // --select-all-when-none
};

// Parses argv; false with a message for the user when the line is not valid.
bool ParseCliOptions(int argc, char** argv, CliOptions& options, std::string& error);

const char* CliUsage();

} // namespace vx::cli
