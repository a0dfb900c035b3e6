// The simulated-board command of torvex-cli (board new / show / serve); command_table.cpp lists it.
#pragma once

#include <span>
#include <string>

#include "cli/cli_command.h"

namespace torvex::cli {

int run_board(CliContext& context, std::span<const std::string> args);
// board serve BOARD --remote-bitbang [HOST:]PORT (cmd_board_serve.cpp).
int run_board_serve(CliContext& context, std::span<const std::string> args);

}  // namespace torvex::cli
