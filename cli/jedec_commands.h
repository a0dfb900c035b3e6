// The fuse-file commands of torvex-cli (jedec info / new, ues read / write); command_table.cpp lists them.
#pragma once

#include <span>
#include <string>

#include "cli/cli_command.h"

namespace torvex::cli {

int run_jedec(CliContext& context, std::span<const std::string> args);
int run_ues(CliContext& context, std::span<const std::string> args);

}  // namespace torvex::cli
