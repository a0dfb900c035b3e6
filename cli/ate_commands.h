// torvex-cli ate: tester vectors (cmd_ate.cpp dispatches, one file per subcommand).
#pragma once

#include <span>
#include <string>

#include "cli/cli_command.h"

namespace torvex::cli {

// ate replay BASE [--files N]
int run_ate_replay(CliContext& context, const CommandArgs& args);
// ate generate --tester T --source FILE.isp --out BASE [--max N] [--header FILE] [--no-blank-check] ...
int run_ate_generate(CliContext& context, const CommandArgs& args);

}  // namespace torvex::cli
