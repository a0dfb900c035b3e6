// torvex-cli as a routine: the command line in, text out, an exit status back.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

#include "cli/cli_command.h"

namespace torvex::cli {

// `args` without the program name; `context` carries the streams, the executable's path and TORVEX_PORT
// (its options are filled from `args`).
int run_cli(std::span<const std::string> args, CliContext& context);

}  // namespace torvex::cli
