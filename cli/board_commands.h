// The simulated-board command of torvex-cli (board new / show / serve); command_table.cpp lists it.
#pragma once

#include <span>
#include <string>

#include "cli/cli_command.h"

namespace torvex::cli {

int run_board_new(CliContext& context, const CommandArgs& args);
int run_board_show(CliContext& context, const CommandArgs& args);
// board serve BOARD --remote-bitbang|--xvc [HOST:]PORT (cmd_board_serve.cpp).
int run_board_serve(CliContext& context, const CommandArgs& args);

}  // namespace torvex::cli
