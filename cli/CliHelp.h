#pragma once
// What the runner says about itself: the short usage after a mistake, the whole help, one
// command's help, and its version. Made from the command and option tables (CliCommands).

#include "cli/CliCommands.h"

#include <string>

namespace vx::cli {

// The usage lines printed after a mistake on the command line.
std::string CliUsage();
// --help: the commands, the selection and options, the chain steps, the exit statuses, the
// record's fields and the environment variables.
std::string CliHelp();
// "help COMMAND", "COMMAND --help": its arguments, selection and options.
std::string CommandHelp(const CommandSpec& command);
// "vexmund-cli 3.2.5": the project's version.
std::string CliVersion();

} // namespace vx::cli
