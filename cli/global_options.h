// The global options: their table (--port, --trace, --yes, ...), and what a value of each does to
// GlobalOptions. They may stand before the command or among its arguments.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "cli/cli_command.h"

namespace torvex::cli {

// Every global option, in the order the usage lists them; --help and --version included.
std::span<const OptionSpec> global_option_specs();

// The global option `name` with `value` ("" for a flag) applied to `options`; the error is one line.
std::expected<void, std::string> apply_global_option(GlobalOptions& options, std::string_view name,
                                                     const std::string& value);

// What the options say together, checked once all are given (--verbose means "--trace -").
std::expected<void, std::string> finish_global_options(GlobalOptions& options);

}  // namespace torvex::cli
