// The --pos option the device commands share, and the scan that makes a position current.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_command.h"
#include "engine/engine.h"

namespace torvex::cli {

struct PositionArgs {
    std::optional<int> position;     // --pos P, 1..60
    bool ascii = false;              // --ascii
    std::vector<std::string> words;  // everything else, in order
    std::string error;               // set when an option is malformed
};

PositionArgs parse_position_args(std::span<const std::string> args);

// Writes the parse error (if any) and the usage text to context.err; returns the usage exit status.
int refuse_usage(CliContext& context, const PositionArgs& parsed, std::string_view usage);

// Selects the first port with cable and power; the search itself reports a cable without power. When
// there is none, the text of -6 (a cable without power) or -5 (no cable) is written and that result given.
EngineResult select_cable_port(Engine& engine);

// Finds the cable, scans the chain and makes `position` current. On failure the result's text has been
// written and the result is returned.
EngineResult scan_for_position(Engine& engine, int position);

}  // namespace torvex::cli
