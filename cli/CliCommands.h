#pragma once
// What the runner's command line knows: its commands with their words, and its options. The
// parser checks a line against these tables and the help prints them, so the two never
// disagree about what exists.

#include <span>
#include <string>

namespace vx::cli {

struct CommandSpec {
    const char* name;
    const char* arguments; // the words after the name, as the usage shows them ("on|off")
    size_t words;          // how many words a step takes after its name
    const char* needs;     // said when the words are missing or wrong
    const char* chainForm; // the step as an item of --chain ("upload:audio|config:FILE"); empty: no step
    const char* summary;   // what it does, in the window's words
    const char* options;   // the options it takes, by name, separated by blanks
    bool step() const { return *chainForm != '\0'; }
};

struct OptionSpec {
    const char* name;    // "--serial"
    const char* value;   // "S1,S2"; empty for a switch
    const char* summary;
};

std::span<const CommandSpec> Commands();
std::span<const OptionSpec> Options();

const CommandSpec* FindCommand(const std::string& name);
const OptionSpec* FindOption(const std::string& name);

} // namespace vx::cli
