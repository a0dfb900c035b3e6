// The routines of the commands this folder implements; command_table.cpp lists them with the others.
#pragma once

#include <span>
#include <string>

#include "cli/cli_command.h"

namespace torvex::cli {

int run_ports(CliContext& context, const CommandArgs& args);
int run_scan(CliContext& context, const CommandArgs& args);
int run_devices(CliContext& context, const CommandArgs& args);

}  // namespace torvex::cli
