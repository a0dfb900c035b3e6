// The failing-chip text of the stream operations: "Chip(s) #2,5" or, past five chips, " and more".
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "catalog/result.h"

namespace torvex {

inline constexpr int kFailingChipsListed = 5;

// Asks `chip_result` for chip indexes 0 .. last_chip_index in turn; chips whose result is -11 are listed
// by number (index + 1). Once five are listed the search goes on only to the next failing chip, which
// adds " and more" and ends it. Empty when no chip failed; none when a chip's result was -34 (a stop
// ended the search before that chip).
std::optional<std::string> failing_chip_text(int last_chip_index, const std::function<EngineResult(int)>& chip_result);

}  // namespace torvex
