#include "cli/CliOptions.h"

#include <algorithm>
#include <sstream>
#include <string_view>

namespace vx::cli {
namespace {

std::vector<std::string> SplitList(const std::string& text, char separator)
{
    std::vector<std::string> items;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, separator))
        if (!item.empty())
            items.push_back(item);
    return items;
}

// The commands that run over cameras, with the words they take after them.
struct StepSpec {
    const char* name;
    size_t words;
    const char* needs; // said when the words are missing or wrong
};

constexpr StepSpec kSteps[] = {
    {"set-ip", 0, ""},
    {"all-network", 1, "on or off"},
    {"sync-time", 0, ""},
    {"reboot", 0, ""},
    {"restore", 1, "simple or full"},
    {"upgrade", 1, "a firmware file or folder"},
    {"upload", 2, "audio or config, then the file"},
    {"apply", 0, ""},
    {"osd", 0, ""},
    {"product-name", 1, "the product name"},
    {"ageing", 1, "the ageing time in minutes"},
};

const StepSpec* FindStep(const std::string& name)
{
    for (const StepSpec& spec : kSteps)
        if (name == spec.name)
            return &spec;
    return nullptr;
}

bool AllDigits(const std::string& text)
{
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ValidWords(const Step& step)
{
    if (step.command == "all-network")
        return step.argument == "on" || step.argument == "off";
    if (step.command == "restore")
        return step.argument == "simple" || step.argument == "full";
    if (step.command == "upload")
        return (step.argument == "audio" || step.argument == "config") && !step.file.empty();
    if (step.command == "ageing")
        return AllDigits(step.argument);
    return true;
}

// A step from its command and the words after it.
bool MakeStep(const std::string& command, const std::vector<std::string>& words, Step& step, std::string& error)
{
    const StepSpec* spec = FindStep(command);
    if (!spec) {
        error = "unknown command: " + command;
        return false;
    }
    step = Step{command, {}, {}, {}};
    if (words.size() > spec->words) {
        error = command + " takes no " + words[spec->words];
        return false;
    }
    if (spec->words >= 1 && !words.empty())
        step.argument = words[0];
    if (spec->words >= 2 && words.size() >= 2)
        step.file = words[1];
    if (words.size() < spec->words || !ValidWords(step)) {
        error = command + " needs " + spec->needs;
        return false;
    }
    return true;
}

bool IsCameraFree(const std::string& command) { return command == "scan" || command == "qr" || command == "label"; }

} // namespace

std::string Step::text() const
{
    std::string out = command;
    if (!argument.empty())
        out += " " + argument;
    if (!file.empty())
        out += " " + file;
    for (size_t i = 0; i < sections.size(); ++i)
        out += (i == 0 ? " " : "+") + sections[i];
    return out;
}

std::string ChainText(const std::vector<Step>& chain)
{
    std::string out;
    for (const Step& step : chain)
        out += (out.empty() ? "" : ",") + step.text();
    return out;
}

bool ParseChainItem(const std::string& item, Step& step, std::string& error)
{
    const size_t colon = item.find(':');
    const std::string command = item.substr(0, colon);
    std::vector<std::string> words;
    if (colon != std::string::npos) {
        const std::string rest = item.substr(colon + 1);
        // upload takes its type and then a path (which may hold ':'); upgrade's path is the rest.
        const size_t second = command == "upload" ? rest.find(':') : std::string::npos;
        words.push_back(rest.substr(0, second));
        if (second != std::string::npos)
            words.push_back(rest.substr(second + 1));
    }
    if (command == "apply") {
        step = Step{command, {}, {}, words.empty() ? std::vector<std::string>{} : SplitList(words[0], '+')};
        return true;
    }
    if (IsCameraFree(command)) {
        error = command + " cannot be part of a chain";
        return false;
    }
    return MakeStep(command, words, step, error);
}

const char* CliUsage()
{
    return "usage: vexmund-cli COMMAND [ARGUMENTS] [SELECTION] [OPTIONS]\n"
           "       vexmund-cli --watch --chain STEP,STEP... [OPTIONS]\n"
           "commands: scan | set-ip | all-network on|off | sync-time | reboot | restore simple|full\n"
           "          upgrade FILE|DIR | upload audio|config FILE | apply [--sections LIST]\n"
           "          osd | product-name TEXT | ageing MINUTES\n"
           "          qr CLOUDID --out IMAGE | qr --serial S --out IMAGE | label --serial S --pdf OUT\n"
           "selection: --all | --serial S1,S2 | --ip A1,A2   (conflicting addresses are left out)\n"
           "chain steps: set-ip, upgrade:FILE, upload:audio:FILE, apply[:Overlay+Encode], restore:full, ...\n"
           "options: --dir DIR  --adapter ADDRESS  --record FILE(.jsonl|.csv)\n"
           "         --on-timeout wait|give-up  --select-all-when-none\n"
           "         --quiet (no progress)  --json (progress as JSON lines on standard error)\n";
}

bool ParseCliOptions(int argc, char** argv, CliOptions& options, std::string& error)
{
    std::vector<std::string> words;
    std::string chain, sections;
    bool sectionsGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option.rfind("--", 0) != 0) {
            words.push_back(option);
            continue;
        }
        // An option's value never starts with "--": "--record --dir X" would otherwise take
        // "--dir" for the record's file name and X for the command's word.
        const auto value = [&](std::string& out) {
            if (i + 1 >= argc || std::string_view(argv[i + 1]).starts_with("--")) {
                error = option + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        bool valueOk = true;
        if (option == "--all") {
            options.all = true;
        } else if (option == "--watch") {
            options.watch = true;
        } else if (option == "--select-all-when-none") {
            options.selectAllWhenNone = true;
        } else if (option == "--quiet") {
            options.quiet = true;
        } else if (option == "--json") {
            options.json = true;
        } else if (option == "--serial" || option == "--ip") {
            valueOk = value(text);
            (option == "--serial" ? options.serials : options.addresses) = SplitList(text, ',');
        } else if (option == "--adapter") {
            valueOk = value(options.adapter);
        } else if (option == "--dir") {
            valueOk = value(options.directory);
        } else if (option == "--record") {
            valueOk = value(options.record);
        } else if (option == "--out") {
            valueOk = value(options.out);
        } else if (option == "--pdf") {
            valueOk = value(options.pdf);
        } else if (option == "--chain") {
            valueOk = value(chain);
        } else if (option == "--sections") {
            valueOk = value(sections);
            sectionsGiven = true;
        } else if (option == "--on-timeout") {
            valueOk = value(text);
            if (valueOk && text != "wait" && text != "give-up") {
                error = "--on-timeout takes wait or give-up";
                return false;
            }
            options.waitOnTimeout = text == "wait";
        } else {
            error = "unknown option: " + option;
            return false;
        }
        if (!valueOk)
            return false;
    }

    if (options.watch) {
        if (!words.empty() || chain.empty()) {
            error = "--watch runs the steps of --chain and takes no command";
            return false;
        }
        for (const std::string& item : SplitList(chain, ','))
            if (options.chain.emplace_back(); !ParseChainItem(item, options.chain.back(), error))
                return false;
        if (options.chain.empty()) {
            error = "--chain needs at least one step";
            return false;
        }
    } else {
        if (words.empty()) {
            error = "no command";
            return false;
        }
        if (!chain.empty()) {
            error = "--chain belongs to --watch";
            return false;
        }
        options.command = words[0];
        const std::vector<std::string> rest(words.begin() + 1, words.end());
        if (options.command == "scan" || options.command == "label") {
            if (!rest.empty()) {
                error = options.command + " takes no " + rest[0];
                return false;
            }
        } else if (options.command == "qr") {
            if (rest.size() > 1) {
                error = "qr takes one cloud ID";
                return false;
            }
            options.cloudId = rest.empty() ? std::string() : rest[0];
        } else {
            options.chain.emplace_back();
            if (!MakeStep(options.command, rest, options.chain.back(), error))
                return false;
        }
    }

    if (sectionsGiven) {
        if (options.chain.size() != 1 || options.chain[0].command != "apply") {
            error = "--sections belongs to apply";
            return false;
        }
        options.chain[0].sections = SplitList(sections, ',');
        if (options.chain[0].sections.empty()) {
            error = "--sections needs at least one section";
            return false;
        }
    }
    const int selections = (options.all ? 1 : 0) + (options.serials.empty() ? 0 : 1) + (options.addresses.empty() ? 0 : 1);
    if (selections > 1) {
        error = "choose one of --all, --serial, --ip";
        return false;
    }
    if (options.watch && selections > 0) {
        error = "--watch runs on every new camera and takes no selection";
        return false;
    }
    if (options.command == "qr" &&
        (options.out.empty() || options.cloudId.empty() == options.serials.empty() || options.serials.size() > 1)) {
        error = "qr needs a cloud ID or one --serial, and --out IMAGE";
        return false;
    }
    if (options.command == "label" && (options.pdf.empty() || options.serials.size() != 1)) {
        error = "label needs one --serial and --pdf OUT";
        return false;
    }
    return true;
}

} // namespace vx::cli
