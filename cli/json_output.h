// --json output: the one document a command writes on standard output (keys in docs/json-output.md).
// With --json the engine's messages go to standard error, so standard output holds the document alone.
#pragma once

#include <ostream>

#include <nlohmann/json.hpp>

#include "cli/cli_command.h"

namespace torvex::cli {

inline void write_json(CliContext& context, const nlohmann::json& document) {
    context.out << document.dump(2) << "\n";
}

}  // namespace torvex::cli
