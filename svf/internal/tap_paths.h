// The TAP controller as the SVF player steers it: the next state for a TMS level, and the TMS levels
// that lead from one state to another. The player's own table, apart from the simulated board's, so that
// the board stays a witness of the player and not a copy of it.
#pragma once

#include <vector>

#include "svf/svf_file.h"

namespace torvex::svf {

TapState next_state(TapState from, bool tms);

// The TMS levels of the shortest walk from `from` to `to` (none when they are equal). RESET is always
// reached with five TMS-high clocks, which reach it from any state, the unknown one included.
std::vector<bool> tms_path(TapState from, TapState to);

// The TMS level that takes `from` to its neighbour `to`; nullopt when `to` is not one clock away.
std::optional<bool> tms_step(TapState from, TapState to);

}  // namespace torvex::svf
