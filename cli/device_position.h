// The scan that makes a chain position current, for the device commands.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_command.h"
#include "engine/engine.h"

namespace torvex::cli {

// Selects the first port with cable and power; the search itself reports a cable without power. When
// there is none, the text of -6 (a cable without power) or -5 (no cable) is written and that result given.
EngineResult select_cable_port(Engine& engine);

// Finds the cable, scans the chain and makes `position` current. On failure the result's text has been
// written and the result is returned.
EngineResult scan_for_position(Engine& engine, int position);

}  // namespace torvex::cli
