// --json output: the one document a command writes on standard output (keys in docs/json-output.md).
// With --json the engine's messages go to standard error, so standard output holds the document alone.
#pragma once

#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "catalog/result.h"
#include "cli/cli_command.h"
#include "cli/output_mode.h"
#include "engine/config_row_lookup.h"

namespace torvex::cli {

inline void write_json(const OutputMode& mode, const nlohmann::json& document) {
    mode.document() << document.dump(2) << "\n";
}

inline void write_json(CliContext& context, const nlohmann::json& document) {
    write_json(OutputMode(context), document);
}

// The text of a result code on one line, without the line breaks, tabs and blanks around it; "" for the
// codes that have no text. `row` and `rows` as engine_result_text takes them.
std::string result_text(EngineResult code, std::int16_t row = 0, const ConfigRowLookup* rows = nullptr);

// A 16-bit checksum as the tables show it: four hexadecimal digits.
std::string hex4(std::uint32_t value);

}  // namespace torvex::cli
