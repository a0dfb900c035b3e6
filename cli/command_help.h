// torvex-cli's help texts, made from the command table: the whole usage, one command's usage with its
// options and example, and a form's synopsis.
#pragma once

#include <iosfwd>
#include <string>

#include "cli/cli_command.h"

namespace torvex::cli {

// Every global option, every command, the exit statuses.
void print_usage(std::ostream& out);

// "usage: torvex-cli NAME FORM" for each form, its summary, its options, one example.
void print_command_help(std::ostream& out, const CliCommand& command);

// "info FILE | new --device MODEL [--seed N] -o FILE": the command's forms, those that differ only in
// their names joined ("checksum|erase --pos P").
std::string command_synopsis(const CliCommand& command);

}  // namespace torvex::cli
