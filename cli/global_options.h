// The command line: global options before the command, then the command's name and its arguments.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <vector>

#include "cli/cli_command.h"

namespace torvex::cli {

struct CommandLine {
    GlobalOptions options;
    bool help = false;
    bool version = false;
    std::string command;            // empty with --help / --version alone
    std::vector<std::string> args;  // everything after the command, as given
};

// `args` without the program name. The error is one line saying what is wrong (exit status 2).
std::expected<CommandLine, std::string> parse_command_line(std::span<const std::string> args);

}  // namespace torvex::cli
