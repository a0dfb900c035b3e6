// The production commands of torvex-cli: run's serial options, gang, history and report.
#pragma once

#include <expected>
#include <optional>

#include "cli/cli_command.h"
#include "production/recorded_run.h"

namespace torvex::cli {

// --serial START [--serial-step N] [--serial-end END] [--serial-row R] [--new-serial]; nullopt without
// --serial. A refusal has been said and holds the exit status.
std::expected<std::optional<production::SerialOptions>, int> serial_options(CliContext& context,
                                                                            const CommandArgs& args);

int run_run(CliContext& context, const CommandArgs& args);
int run_gang(CliContext& context, const CommandArgs& args);
int run_history(CliContext& context, const CommandArgs& args);
int run_report(CliContext& context, const CommandArgs& args);

}  // namespace torvex::cli
