// The 1149.1 state diagram and walks through it.
#include "svf/internal/tap_paths.h"

#include <array>
#include <deque>

namespace torvex::svf {

namespace {

using S = TapState;
struct Edges {
    S low, high;
};
// clang-format off
constexpr std::array<Edges, 16> kEdges{{
    {S::idle, S::reset},         // RESET
    {S::idle, S::drselect},      // IDLE
    {S::drcapture, S::irselect}, // DRSELECT
    {S::drshift, S::drexit1},    // DRCAPTURE
    {S::drshift, S::drexit1},    // DRSHIFT
    {S::drpause, S::drupdate},   // DREXIT1
    {S::drpause, S::drexit2},    // DRPAUSE
    {S::drshift, S::drupdate},   // DREXIT2
    {S::idle, S::drselect},      // DRUPDATE
    {S::ircapture, S::reset},    // IRSELECT
    {S::irshift, S::irexit1},    // IRCAPTURE
    {S::irshift, S::irexit1},    // IRSHIFT
    {S::irpause, S::irupdate},   // IREXIT1
    {S::irpause, S::irexit2},    // IRPAUSE
    {S::irshift, S::irupdate},   // IREXIT2
    {S::idle, S::drselect},      // IRUPDATE
}};
// clang-format on

constexpr int kResetClocks = 5;

}  // namespace

TapState next_state(TapState from, bool tms) {
    const Edges& e = kEdges[static_cast<std::size_t>(from)];
    return tms ? e.high : e.low;
}

std::optional<bool> tms_step(TapState from, TapState to) {
    if (next_state(from, false) == to) return false;
    if (next_state(from, true) == to) return true;
    return std::nullopt;
}

std::vector<bool> tms_path(TapState from, TapState to) {
    if (to == TapState::reset) return std::vector<bool>(from == TapState::reset ? 0 : kResetClocks, true);
    if (from == to) return {};
    // Breadth first: 16 states, so this is cheap, and it gives the standard walks (through Capture into a
    // Shift state, Exit2 to Shift from a Pause state).
    std::array<int, 16> came_from;
    std::array<bool, 16> level{};
    came_from.fill(-1);
    std::deque<TapState> queue{from};
    came_from[static_cast<std::size_t>(from)] = static_cast<int>(from);
    while (!queue.empty()) {
        const TapState s = queue.front();
        queue.pop_front();
        if (s == to) break;
        for (bool tms : {false, true}) {
            const TapState n = next_state(s, tms);
            // Never through Test-Logic-Reset on the way: it would undo every instruction loaded.
            if (n == TapState::reset || came_from[static_cast<std::size_t>(n)] >= 0) continue;
            came_from[static_cast<std::size_t>(n)] = static_cast<int>(s);
            level[static_cast<std::size_t>(n)] = tms;
            queue.push_back(n);
        }
    }
    std::vector<bool> path;
    for (TapState s = to; s != from; s = static_cast<TapState>(came_from[static_cast<std::size_t>(s)]))
        path.insert(path.begin(), level[static_cast<std::size_t>(s)]);
    return path;
}

}  // namespace torvex::svf
