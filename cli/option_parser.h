// The one parser of torvex-cli's command lines (GNU getopt_long underneath): global options before the
// command, then the command, its subcommand, its operands and options in any order, "--opt=VALUE" or
// "--opt VALUE", "--" ending the options. Every option and form comes from cli/command_table.cpp.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>

#include "cli/cli_command.h"

namespace torvex::cli {

struct CommandLine {
    GlobalOptions options;
    bool help = false;     // --help, -h or "help": the usage, or help_on's usage
    bool version = false;  // --version
    const CliCommand* help_on = nullptr;
    const CliCommand* command = nullptr;  // null with --help / --version alone
    CommandArgs args;                     // the command's form, operands and options
};

// A command line that cannot be run: one line saying what is wrong, and the help that shows the right
// form ("torvex-cli op --help", or "torvex-cli --help" before a command is known).
struct UsageError {
    std::string text;
    std::string help;
};

// `args` without the program name.
std::expected<CommandLine, UsageError> parse_command_line(std::span<const std::string> args);

// The command of that name, or nullptr.
const CliCommand* find_command(std::string_view name);

}  // namespace torvex::cli
