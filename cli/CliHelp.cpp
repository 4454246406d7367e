/*
 * Builds the runner's short usage, full help, per-command help and version text from the command
 * and option tables, plus three local tables of exit statuses, record fields and environment
 * variables. Every listing line goes through Item, which writes a two-space indent, the name
 * padded to a fixed column, then the text. The build must define VEXMUND_VERSION as a string
 * literal; CliVersion splices it into its own literal at compile time, and the file refuses to
 * compile without it.
 */
#include "cli/CliHelp.h"

#include <sstream>
#include <string_view>

#ifndef VEXMUND_VERSION
#error "VEXMUND_VERSION (the project's version) is given by cli/CMakeLists.txt"
#endif

namespace vx::cli {
namespace {

// Status and meaning pairs, printed by CliHelp in this order; the text promises that status 2
// comes before any camera is touched.
constexpr const char* kExitStatuses[][2] = {
    {"0", "every selected camera succeeded"},
    {"1", "a camera failed, was skipped or was not found (a listed serial number or address no camera "
          "holds), a question had no answer, a stop cut a command short, or a record line could not be written"},
    {"2", "a mistake on the command line, a missing file or folder, a config.dat that does not load for apply, "
          "a record that cannot be opened, another runner in the folder (all before any camera is touched)"},
    {"3", "no adapter, no camera found, or the camera simulator of VEXMUND_LAB does not answer "
          "(qr/label: no camera with that serial number)"},
};

// The record's fields, in the order of a line (and of the CSV header).
constexpr const char* kRecordFields[][2] = {
    {"serial, mac, type", "the camera's, from the search"},
    {"address_before, address_after", "before the command, and as the row holds it after"},
    {"firmware_before, firmware_after", "the version after the search, and after the command"},
    {"cloud_id", "the camera's cloud ID"},
    {"command", "the command with its words, or the chain"},
    {"outcome", "success, failure, skipped or not-found"},
    {"status", "the row's final status text"},
    {"start, end", "local time, ISO 8601"},
    {"reason", "why: not-supported, conflict, no-session, not-found, already, not-started, or the failed step"},
    {"verified", "true or false when the change was read back, null (empty in CSV) when it was not"},
    {"failed_step", "the step or section that failed"},
};

// Variable and meaning pairs for the help's environment section. The names are shown only here,
// and nothing in this file reads them.
constexpr const char* kEnvironment[][2] = {
    {"VEXMUND_LAB=HOST:PORT", "lab mode: every packet goes to the camera simulator there"},
    {"VEXMUND_ONVIF_LAB=HOST:PORT,...", "the search probes these for ONVIF cameras (the simulator's \"onvif\" port) "
                                        "instead of the multicast group"},
    {"VEXMUND_NET_GUARD=loopback", "nothing is sent outside 127.0.0.0/8"},
    {"VEXMUND_TIME_SCALE=FACTOR", "scales every interval and timeout of the engine (the simulator's too)"},
    {"VEXMUND_DISCOVERY_PORT=PORT", "UDP port of the search on a real network (default 37810)"},
    {"QT_QPA_PLATFORM", "qr and label run on the offscreen platform unless it is set"},
};

// The width of the name column, counting the two-space indent.
constexpr int Column = 30;

void Item(std::ostringstream& out, std::string_view name, std::string_view text)
{
    out << "  " << name;
    // For "--all" (5 characters), 30 - 5 - 2 = 23 blanks follow, so the text starts at column 30.
    // A name of 28 characters or more fails the test and gets two blanks instead, which also keeps
    // the unsigned subtraction from wrapping.
    out << (name.size() + 2 < Column ? std::string(Column - name.size() - 2, ' ') : std::string("  ")) << text << "\n";
}

std::string OptionName(const OptionSpec& option)
{
    // A switch has an empty value, so only its name shows; otherwise the name and value appear
    // together, as in "--serial S1,S2".
    return *option.value ? std::string(option.name) + " " + option.value : std::string(option.name);
}

std::string Synopsis(const CommandSpec& command)
{
    std::string out = std::string("vexmund-cli ") + command.name;
    if (*command.arguments)
        out += std::string(" ") + command.arguments;
    // Only chain steps get SELECTION in their synopsis, as in "vexmund-cli set-ip SELECTION
    // [OPTIONS]". scan, qr, label and records show none.
    if (command.step())
        out += " SELECTION";
    return out + " [OPTIONS]";
}

} // namespace

std::string CliUsage()
{
    std::string commands;
    // Joins every command name with " | ", in table order, into one line.
    for (const CommandSpec& command : Commands())
        commands += (commands.empty() ? "" : " | ") + std::string(command.name);
    return "usage: vexmund-cli COMMAND [ARGUMENTS] [SELECTION] [OPTIONS]\n"
           "       vexmund-cli --watch --chain STEP,STEP... [OPTIONS]\n"
           "commands: " + commands + "\n"
           "selection: --all | --serial S1,S2 | --ip A1,A2\n"
           "more: vexmund-cli --help, vexmund-cli help COMMAND\n";
}

std::string CliHelp()
{
    std::ostringstream out;
    out << CliVersion() << ": the station runner. The window's commands over the cameras, without a window,\n"
        << "with a production record.\n\n"
        << "usage: vexmund-cli COMMAND [ARGUMENTS] SELECTION [OPTIONS]\n"
        << "       vexmund-cli --watch --chain STEP,STEP... [OPTIONS]\n"
        << "       vexmund-cli help [COMMAND] | COMMAND --help | --version\n\n"
        << "commands:\n";
    for (const CommandSpec& command : Commands())
        Item(out, std::string(command.name) + (*command.arguments ? std::string(" ") + command.arguments : ""),
             command.summary);
    out << "\nselection (every command but scan, qr and label needs one; a listed serial number or address\n"
        << "no camera holds fails the run):\n";
    // The four selection entries are looked up by name and dereferenced without a check, so each
    // must stay in kOptions.
    for (const char* name : {"--all", "--serial", "--ip", "--select-all-when-none"})
        Item(out, OptionName(*FindOption(name)), FindOption(name)->summary);
    out << "\noptions:\n";
    // Every other option follows, skipping the same four names already shown under the selection.
    for (const OptionSpec& option : Options())
        if (std::string_view(option.name) != "--all" && std::string_view(option.name) != "--serial" &&
            std::string_view(option.name) != "--ip" && std::string_view(option.name) != "--select-all-when-none")
            Item(out, OptionName(option), option.summary);
    // The blank after the newline and the one before each chainForm together give the list a
    // two-space indent.
    out << "\nchain steps (--watch --chain, separated by \",\"):\n ";
    for (const CommandSpec& command : Commands())
        if (command.step())
            out << " " << command.chainForm;
    out << "\n\nexit statuses:\n";
    for (const auto& status : kExitStatuses)
        Item(out, status[0], status[1]);
    out << "\nrecord fields (--record, in this order):\n";
    for (const auto& field : kRecordFields)
        Item(out, field[0], field[1]);
    out << "\nenvironment:\n";
    for (const auto& variable : kEnvironment)
        Item(out, variable[0], variable[1]);
    return out.str();
}

std::string CommandHelp(const CommandSpec& command)
{
    std::ostringstream out;
    out << "usage: " << Synopsis(command) << "\n  " << command.summary << "\n";
    if (*command.arguments)
        out << "\narguments: " << command.arguments << (*command.needs ? std::string(" (") + command.needs + ")" : "")
            << "\n";
    out << "\noptions:\n";
    // Reads the command's blank-separated option names one at a time. A name missing from kOptions
    // is skipped, not printed.
    std::istringstream names(command.options);
    for (std::string name; names >> name;)
        if (const OptionSpec* option = FindOption(name))
            Item(out, OptionName(*option), option->summary);
    if (command.step())
        out << "\nas a step of --chain: " << command.chainForm << "\n";
    return out.str();
}

// Adjacent string literals are concatenated, so the macro must expand to a string literal.
std::string CliVersion() { return "vexmund-cli " VEXMUND_VERSION; }

} // namespace vx::cli
