// The device commands of torvex-cli (op ..., ues chip); command_table.cpp lists them.
#pragma once

#include <span>
#include <string>

#include "cli/cli_command.h"

namespace torvex::cli {

int run_op(CliContext& context, std::span<const std::string> args);
// "ues chip --pos P [--ascii]": `args` are the words after "ues".
int run_ues_chip(CliContext& context, std::span<const std::string> args);

}  // namespace torvex::cli
