// The device commands of torvex-cli (op ..., ues chip); command_table.cpp lists them.
#pragma once

#include <span>
#include <string>

#include "cli/cli_command.h"

namespace torvex::cli {

// op program|verify|readback|checkfile|checksum|erase: the form names the operation.
int run_op(CliContext& context, const CommandArgs& args);
// ues chip --pos P [--ascii]
int run_ues_chip(CliContext& context, const CommandArgs& args);

}  // namespace torvex::cli
