// The fuse-file commands of torvex-cli (jedec info / new, ues read / write); command_table.cpp lists them.
#pragma once

#include <span>
#include <string>

#include "cli/cli_command.h"

namespace torvex::cli {

int run_jedec_info(CliContext& context, const CommandArgs& args);
int run_jedec_new(CliContext& context, const CommandArgs& args);
int run_ues_read(CliContext& context, const CommandArgs& args);
int run_ues_write(CliContext& context, const CommandArgs& args);

}  // namespace torvex::cli
