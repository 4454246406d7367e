#include "cli/CliOptions.h"

#include <cstring>
#include <sstream>

namespace vx::cli {
namespace {

std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> items;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ','))
        if (!item.empty())
            items.push_back(item);
    return items;
}

bool TakesArgument(const std::string& command) { return command == "all-network" || command == "restore"; }

bool ValidArgument(const std::string& command, const std::string& argument)
{
    if (command == "all-network")
        return argument == "on" || argument == "off";
    if (command == "restore")
        return argument == "simple" || argument == "full";
    return true;
}

} // namespace

const char* CliUsage()
{
    return "usage: vexmund-cli COMMAND [ARGUMENT] [SELECTION] [OPTIONS]\n"
           "commands: scan | set-ip | all-network on|off | sync-time | reboot | restore simple|full\n"
           "selection: --all | --serial S1,S2 | --ip A1,A2   (conflicting addresses are left out)\n"
           "options: --dir DIR  --adapter ADDRESS  --record FILE(.jsonl|.csv)\n"
           "         --on-timeout wait|give-up  --select-all-when-none\n";
}

bool ParseCliOptions(int argc, char** argv, CliOptions& options, std::string& error)
{
    int i = 1;
    if (i >= argc || argv[i][0] == '-') {
        error = "no command";
        return false;
    }
    options.command = argv[i++];
    static const char* const commands[] = {"scan", "set-ip", "all-network", "sync-time", "reboot", "restore"};
    bool known = false;
    for (const char* command : commands)
        known = known || options.command == command;
    if (!known) {
        error = "unknown command: " + options.command;
        return false;
    }
    if (TakesArgument(options.command)) {
        if (i >= argc || !ValidArgument(options.command, argv[i])) {
            error = options.command + " needs " + (options.command == "restore" ? "simple or full" : "on or off");
            return false;
        }
        options.argument = argv[i++];
    }
    for (; i < argc; ++i) {
        const std::string option = argv[i];
        const auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = option + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        if (option == "--all") {
            options.all = true;
        } else if (option == "--select-all-when-none") {
            options.selectAllWhenNone = true;
        } else if (option == "--serial" || option == "--ip") {
            if (!value(text))
                return false;
            (option == "--serial" ? options.serials : options.addresses) = SplitList(text);
        } else if (option == "--adapter") {
            if (!value(options.adapter))
                return false;
        } else if (option == "--dir") {
            if (!value(options.directory))
                return false;
        } else if (option == "--record") {
            if (!value(options.record))
                return false;
        } else if (option == "--on-timeout") {
            if (!value(text))
                return false;
            if (text != "wait" && text != "give-up") {
                error = "--on-timeout takes wait or give-up";
                return false;
            }
            options.waitOnTimeout = text == "wait";
        } else {
            error = "unknown option: " + option;
            return false;
        }
    }
    const int selections = (options.all ? 1 : 0) + (options.serials.empty() ? 0 : 1) + (options.addresses.empty() ? 0 : 1);
    if (selections > 1) {
        error = "choose one of --all, --serial, --ip";
        return false;
    }
    return true;
}

} // namespace vx::cli
