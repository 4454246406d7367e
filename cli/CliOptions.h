#pragma once
// The station runner's command line: one command (or, in the station mode, a chain of them),
// the devices it runs over (the equivalent of ticking rows), where the settings live, how the
// window's Yes/No questions are answered, and the production record.

#include <string>
#include <vector>

namespace vx::cli {

// One command that runs over cameras: the command and what it takes.
struct Step {
    std::string command;               // set-ip, all-network, sync-time, reboot, restore, upgrade,
                                       // upload, apply, osd, product-name, ageing
    std::string argument;              // on|off, simple|full, FILE|DIR, audio|config, TEXT, MINUTES
    std::string file;                  // upload's FILE
    std::vector<std::string> sections; // apply: the listed sections instead of config.dat's flags

    // "upgrade /fw/a.bin", "apply Overlay+Encode": what the record's command field holds.
    std::string text() const;
};

struct CliOptions {
    std::string command;               // scan, qr, label, or a step's command
    std::vector<Step> chain;           // the steps (one, outside the station mode)
    std::string cloudId;               // qr CLOUDID
    std::string out;                   // qr --out IMAGE
    std::string pdf;                   // label --pdf OUT
    bool watch = false;                // --watch: the station mode
    bool all = false;                  // --all
    std::vector<std::string> serials;  // --serial A,B
    std::vector<std::string> addresses; // --ip A,B
    std::string adapter;               // --adapter ADDRESS: the adapter choice of the window
    std::string directory;             // --dir: Config.ini and config.dat (default: beside the program)
    std::string record;                // --record FILE: JSON Lines, CSV for a name ending in .csv, SQLite
                                       // for one ending in .db or "sqlite:PATH", PostgreSQL for a
                                       // "postgresql://" or "postgres://" URI
    std::string station;               // --station NAME: the station column of an SQL record (default: host name)
    bool waitOnTimeout = false;        // --on-timeout wait|give-up (default give-up)
    bool selectAllWhenNone = false;    // --select-all-when-none
    bool help = false;                 // --help, -h, or the command help
    std::string helpCommand;           // "reboot --help", "help reboot": that command's help
    bool version = false;              // --version
    std::string recordSource;          // records SOURCE: the record to read back
    std::string since;                 // records --since TIME: lines that started at or after it
    bool failedOnly = false;           // records --failed: lines whose outcome is not success
    std::string format = "table";      // records --format table|csv|jsonl
    bool quiet = false;                // --quiet: no progress on standard error
    bool json = false;                 // --json: progress as one JSON object per line
    bool dryRun = false;               // --dry-run: print what the command would do, send nothing
    bool skipPresent = false;          // --watch --skip-present: leave the cameras of the opening search alone
    std::string onvifCredentials;      // --onvif-credentials FILE: per-device ONVIF accounts
};

// Parses argv; false with a message for the user when the line is not valid. A line asking for
// help or the version sets only that (and the command it asks about).
bool ParseCliOptions(int argc, char** argv, CliOptions& options, std::string& error);

// One item of --chain: "name[:argument[:file]]" ("upgrade:FILE", "upload:audio:FILE",
// "apply:Overlay+Encode", "restore:full"); false with a message when it is not valid.
bool ParseChainItem(const std::string& item, Step& step, std::string& error);

// The chain's text in the record: the steps joined by ",".
std::string ChainText(const std::vector<Step>& chain);

} // namespace vx::cli
