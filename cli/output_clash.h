// An output of a command that is the same file as one of its inputs (device and inode, links followed):
// the trace file or an -o file over the board file, a fuse file, a setup file, or the readback file over
// the board. Refused before anything runs, so no input is ever written over.
#pragma once

#include <optional>
#include <string>

#include "cli/cli_command.h"
#include "cli/global_options.h"

namespace torvex::cli {

// The line saying which output is which input, or nullopt when no output is an input.
std::optional<std::string> output_clash(const CommandLine& line, const CliContext& context);

}  // namespace torvex::cli
