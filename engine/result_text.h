// The texts of the result codes, and show_engine_result, which hands a code's text to the messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/result.h"
#include "engine/config_row_lookup.h"

namespace torvex {

class Engine;

// The text of `code` for configuration row `row` (0: no particular row), with the row's file and device
// quoted where the code's text asks for them, and `lpt` in the -5 text. nullopt for the codes that print
// nothing (-1 to -3, -28, -29, below -33, positive codes). A row the lookup does not know is quoted with
// an empty file name and model name.
std::optional<std::string> engine_result_text(EngineResult code, std::int16_t row, const ConfigRowLookup* rows,
                                              int lpt);

// Writes the text of `code` to the engine's messages. For -5 it first looks for the cable on LPT1..3
// (find_cable_port, which selects the port it finds) and names the port the operation failed on (LPT1
// when none was selected).
void show_engine_result(Engine& engine, EngineResult code, std::int16_t row, const ConfigRowLookup* rows);

}  // namespace torvex
