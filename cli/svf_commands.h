// The SVF commands of torvex-cli (svf export / play / info); command_table.cpp lists them.
#pragma once

#include <span>
#include <string>

#include "cli/cli_command.h"

namespace torvex::cli {

int run_svf_play(CliContext& context, const CommandArgs& args);
int run_svf_info(CliContext& context, const CommandArgs& args);
// svf export SETUP.dld -o FILE.svf (cmd_svf_export.cpp).
int run_svf_export(CliContext& context, const CommandArgs& args);

}  // namespace torvex::cli
