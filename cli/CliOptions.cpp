/*
 * Parses the runner's command line into CliOptions in three passes. A first scan for --help, -h,
 * "help" and --version returns early. A second walk sorts each argument into a known option
 * (taking its value) or a plain word. A last set of cross-checks ties the command, chain, sections
 * and selection together. Commands over cameras become Steps: either one built from the command's
 * words, or several from the comma-separated --chain items, each checked by MakeStep against the
 * table's word count and ValidWords. On failure the parser returns false with a one-line message
 * in error, and the options may already be partly filled.
 */
#include "cli/CliOptions.h"

#include "cli/CliCommands.h"

#include <algorithm>
#include <sstream>
#include <string_view>

namespace vx::cli {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Drops spaces and tabs at both ends only. An all-blank string comes out empty, which SplitList
// counts as an empty item.
std::string Trimmed(const std::string& text)
{
    size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// "A, B" holds A and B: blanks around each item are dropped. A list with an empty item
// ("A,,B", "A,", " ") is refused: it is a slip of the hand, never a request for nothing.
bool SplitList(const std::string& text, char separator, std::vector<std::string>& items)
{
    items.clear();
    size_t begin = 0;
    while (true) {
        // For " A, B" this yields "A" and then "B". "A," fails at its empty second item, and an
        // empty text fails at once, so success never comes with an empty list.
        const size_t end = text.find(separator, begin);
        const std::string item = Trimmed(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (item.empty())
            return false;
        items.push_back(item);
        if (end == std::string::npos)
            return true;
        begin = end + 1;
    }
}

// Wraps SplitList with a message naming the option and quoting the text given.
bool SplitOptionList(const std::string& option, const std::string& text, std::vector<std::string>& items,
                     std::string& error)
{
    if (SplitList(text, ',', items))
        return true;
    error = option + " \"" + text + "\" has an empty item";
    return false;
}

// Only commands with a chainForm count, so scan, qr, label and records come back null and MakeStep
// would call them unknown. Callers catch those names first.
const CommandSpec* FindStep(const std::string& name)
{
    const CommandSpec* spec = FindCommand(name);
    return spec && spec->step() ? spec : nullptr;
}

// At most nine digits, so any accepted value is below 10^9 and fits a 32-bit int. Signs and blanks
// are refused.
bool AllDigits(const std::string& text)
{
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Checks the words of commands that take a fixed set or a number. Any other command passes, its
// word count already checked by MakeStep.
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
    const CommandSpec* spec = FindStep(command);
    if (!spec) {
        error = "unknown command: " + command;
        return false;
    }
    // Reset so a reused Step keeps no argument, file or sections from before.
    step = Step{command, {}, {}, {}};
    // The first extra word names the error: chain item "reboot:x" gives "reboot takes no x". A
    // one-dash word like "-x" that fell through as a word is reported as an unknown option.
    if (words.size() > spec->words) {
        const std::string& extra = words[spec->words];
        error = extra.size() > 1 && extra[0] == '-' ? "unknown option: " + extra : command + " takes no " + extra;
        return false;
    }
    if (spec->words >= 1 && !words.empty())
        step.argument = words[0];
    if (spec->words >= 2 && words.size() >= 2)
        step.file = words[1];
    // Too few words or a wrong value both give the table's needs text, as in "restore needs simple
    // or full" for "restore:soft".
    if (words.size() < spec->words || !ValidWords(step)) {
        error = command + " needs " + spec->needs;
        return false;
    }
    return true;
}

// The commands that act on no selected cameras; they never form a step.
bool IsCameraFree(const std::string& command)
{
    return command == "scan" || command == "qr" || command == "label" || command == "records";
}

} // namespace

// Joins command, argument and file with blanks, then the sections with '+' after a blank, as in
// "upload audio a.pcm" or "apply Overlay+525".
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

// The steps' texts joined by ',' in chain order.
std::string ChainText(const std::vector<Step>& chain)
{
    std::string out;
    for (const Step& step : chain)
        out += (out.empty() ? "" : ",") + step.text();
    return out;
}

bool ParseChainItem(const std::string& item, Step& step, std::string& error)
{
    // "upload:audio:C:/a.mp3" becomes command upload with words "audio" and "C:/a.mp3".
    // "upgrade:/fw:x" keeps "/fw:x" as one word, and an item without ':' has no words.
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
    // apply is handled apart, because its words are '+'-separated sections, not a fixed count. A
    // bare "apply" leaves sections empty for --sections to fill, while "apply:" fails on its empty
    // section.
    if (command == "apply") {
        step = Step{command, {}, {}, {}};
        if (!words.empty() && !SplitList(words[0], '+', step.sections)) {
            error = "\"" + item + "\" has an empty section";
            return false;
        }
        return true;
    }
    // Checked before MakeStep, so these names get this message instead of "unknown command".
    if (IsCameraFree(command)) {
        error = command + " cannot be part of a chain";
        return false;
    }
    return MakeStep(command, words, step, error);
}

// On success, exactly one of three shapes holds: help or version requested, a watch chain, or one
// command with its step (or none for scan, qr, label and records).
bool ParseCliOptions(int argc, char** argv, CliOptions& options, std::string& error)
{
    std::vector<std::string> words;
    std::string chain, sections;
    bool sectionsGiven = false;
    // Help and the version are asked for anywhere on the line ("reboot --help"), before any
    // other word is judged.
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // "-h" is recognised only in this first scan; the main pass would take it as a plain word.
        options.help = options.help || word == "--help" || word == "-h";
        options.version = options.version || word == "--version";
    }
    // "help" counts only as the first argument.
    if (argc >= 2 && std::string_view(argv[1]) == "help")
        options.help = true;
    if (options.help || options.version) {
        const int first = argc >= 2 && std::string_view(argv[1]) == "help" ? 2 : 1;
        // "help reboot" and "reboot --help" both name reboot. "--help reboot" asks for general
        // help, because only the first word after "help" (or argv[1]) is examined and a dash there
        // means no command.
        if (options.help && first < argc && argv[first][0] != '-') {
            options.helpCommand = argv[first];
            if (!FindCommand(options.helpCommand)) {
                error = "unknown command: " + options.helpCommand;
                return false;
            }
        }
        // Returns before any other check, so a line with mistakes elsewhere still gets its help or
        // version.
        return true;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option.rfind("--", 0) != 0) {
            // "-all" is "--all" with a dash lost, not a word of the command.
            if (option.size() > 1 && option[0] == '-' && FindOption("-" + option)) {
                error = "unknown option " + option + ": did you mean -" + option + "?";
                return false;
            }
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
        } else if (option == "--dry-run") {
            options.dryRun = true;
        } else if (option == "--skip-present") {
            options.skipPresent = true;
        } else if (option == "--serial" || option == "--ip") {
            // The list is split at once into serials or addresses. Since SplitList clears its
            // output, a repeated --serial replaces the earlier list.
            valueOk = value(text) &&
                      SplitOptionList(option, text, option == "--serial" ? options.serials : options.addresses, error);
        } else if (option == "--adapter") {
            valueOk = value(options.adapter);
        } else if (option == "--dir") {
            valueOk = value(options.directory);
        } else if (option == "--record") {
            valueOk = value(options.record);
        } else if (option == "--station") {
            valueOk = value(options.station);
        } else if (option == "--onvif-credentials") {
            valueOk = value(options.onvifCredentials);
        } else if (option == "--out") {
            valueOk = value(options.out);
        } else if (option == "--pdf") {
            valueOk = value(options.pdf);
        } else if (option == "--since") {
            valueOk = value(options.since);
        } else if (option == "--failed") {
            options.failedOnly = true;
        } else if (option == "--format") {
            valueOk = value(options.format);
            // Only the three printing formats are accepted; any other value stops parsing here.
            if (valueOk && options.format != "table" && options.format != "csv" && options.format != "jsonl") {
                error = "--format takes table, csv or jsonl";
                return false;
            }
        } else if (option == "--chain") {
            // Kept as raw text and split only once --watch is known to be set.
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
            // A repeated --on-timeout replaces the earlier answer; only "wait" sets the flag.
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
        std::vector<std::string> items;
        if (!SplitOptionList("--chain", chain, items, error))
            return false;
        for (const std::string& item : items)
            if (options.chain.emplace_back(); !ParseChainItem(item, options.chain.back(), error))
                return false;
    } else {
        if (words.empty()) {
            error = "no command";
            return false;
        }
        if (!chain.empty()) {
            error = "--chain belongs to --watch";
            return false;
        }
        // The first plain word is the command and the rest are its words, as in "upload audio
        // a.pcm".
        options.command = words[0];
        const std::vector<std::string> rest(words.begin() + 1, words.end());
        // label takes no words, because its camera comes from --serial and is checked at the end.
        if (options.command == "scan" || options.command == "label") {
            if (!rest.empty()) {
                error = options.command + " takes no " + rest[0];
                return false;
            }
        } else if (options.command == "records") {
            if (rest.size() != 1) {
                error = "records needs one record: a .jsonl, .csv or .db file, sqlite:PATH, or a postgresql:// URI";
                return false;
            }
            options.recordSource = rest[0];
        } else if (options.command == "qr") {
            if (rest.size() > 1) {
                error = "qr takes one cloud ID";
                return false;
            }
            // A missing cloud ID stays empty; the final check then demands exactly one of it or a
            // single --serial.
            options.cloudId = rest.empty() ? std::string() : rest[0];
        } else {
            // Any other name, known or not, goes through MakeStep, which reports unknown names.
            options.chain.emplace_back();
            if (!MakeStep(options.command, rest, options.chain.back(), error))
                return false;
        }
    }

    if (sectionsGiven) {
        // The apply step of the command, or of the chain where it lists no sections of its own
        // ("--watch --chain set-ip,apply --sections Overlay").
        std::vector<std::string> listed;
        if (!SplitOptionList("--sections", sections, listed, error))
            return false;
        bool taken = false;
        // Every apply step that listed no sections gets the list: "--chain apply,reboot,apply
        // --sections Overlay" fills both. "apply:Encode --sections Overlay" has no such step and
        // fails.
        for (Step& step : options.chain)
            if (step.command == "apply" && step.sections.empty()) {
                step.sections = listed;
                taken = true;
            }
        if (!taken) {
            error = "--sections belongs to apply (or to a chain's apply step without sections of its own)";
            return false;
        }
    }
    // Counts which of the three selection forms were given; --serial and --ip count when their
    // lists are non-empty.
    const int selections = (options.all ? 1 : 0) + (options.serials.empty() ? 0 : 1) + (options.addresses.empty() ? 0 : 1);
    if (selections > 1) {
        error = "choose one of --all, --serial, --ip";
        return false;
    }
    if (options.watch && selections > 0) {
        error = "--watch runs on every new camera and takes no selection";
        return false;
    }
    // A command over cameras without a selection would search and log in to the whole fleet
    // only to find nothing ticked: it is refused before any camera is touched.
    if (!options.watch && !options.chain.empty() && selections == 0) {
        const bool setIp = options.command == "set-ip";
        if (!(setIp && options.selectAllWhenNone)) {
            // For reboot with --select-all-when-none, the message adds that the switch answers
            // only set-ip's question.
            error = options.command + " needs a selection: --all, --serial S1,S2 or --ip A1,A2" +
                    (setIp ? " (or --select-all-when-none)"
                     : options.selectAllWhenNone ? " (--select-all-when-none answers set-ip's question only)"
                                                 : "");
            return false;
        }
    }
    // The same empty-chain test picks out the camera-free commands here.
    if (options.dryRun && (options.watch || options.chain.empty())) {
        error = "--dry-run belongs to one command over cameras (not to --watch, scan, qr, label or records)";
        return false;
    }
    if (options.skipPresent && !options.watch) {
        error = "--skip-present belongs to --watch";
        return false;
    }
    if (options.command == "qr" &&
        (options.out.empty() || options.cloudId.empty() == options.serials.empty() || options.serials.size() > 1)) {
        error = "qr needs a cloud ID or one --serial, and --out IMAGE";
        return false;
    }
    // Exactly one serial is needed; --all or --ip alone leaves serials empty and fails.
    if (options.command == "label" && (options.pdf.empty() || options.serials.size() != 1)) {
        error = "label needs one --serial and --pdf OUT";
        return false;
    }
    return true;
}

} // namespace vx::cli
