// torvex-cli's help texts: the whole usage, one command's usage with its example, and the one line an
// unknown command gets (with the nearest command names).
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "cli/cli_command.h"

namespace torvex::cli {

// The command of that name, or nullptr.
const CliCommand* find_command(std::string_view name);

// Every global option, every command, the exit statuses.
void print_usage(std::ostream& out);

// "usage: torvex-cli NAME USAGE", its summary, one example, where the global options are listed.
void print_command_help(std::ostream& out, const CliCommand& command);

// "unknown command 'NAME'" and, where some are near, "; did you mean 'a' or 'b'?".
std::string unknown_command_line(std::string_view name);

}  // namespace torvex::cli
