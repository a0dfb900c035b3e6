// The summary of a cable's board-time benchmark: for each case, the board time a run took against its floor
// (the wire plus the round trips its transfers need) and the round trips it made per clocked bit.
#pragma once

#include <cstddef>
#include <cstdio>
#include <span>
#include <string>

#include "bench/bench_summary.h"

namespace torvex::bench {

struct CableRun {
    bool measured = false;
    double board_us = 0, floor_us = 0, round_trips = 0, bits = 0;
};

// Prints "CABLE-board-time-vs-floor-CASE" and "CABLE-round-trips-per-data-bit-CASE" for every case (a case
// not measured fails both); nonzero when any line misses its target. `bits_word` names what `bits` counts.
inline int report_cable_runs(const char* cable, std::span<const char* const> case_names, std::span<const CableRun> runs,
                             const char* bits_word) {
    constexpr Target kRatio{Goal::at_most, 1.5};
    constexpr Target kTrips{Goal::at_most, 1.0 / 64};
    int status = 0;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const CableRun& r = runs[k];
        const std::string ratio = std::string(cable) + "-board-time-vs-floor-" + case_names[k];
        const std::string trips = std::string(cable) + "-round-trips-per-data-bit-" + case_names[k];
        if (!r.measured) {
            status |= print_failure(ratio.c_str(), kRatio);
            status |= print_failure(trips.c_str(), kTrips);
            continue;
        }
        std::printf("%s: %.3f s on the board, floor %.3f s; %.0f round trips for %.0f %s\n", case_names[k],
                    r.board_us / 1e6, r.floor_us / 1e6, r.round_trips, r.bits, bits_word);
        status |= print_summary(ratio.c_str(), r.board_us / r.floor_us, 3, "ratio", kRatio);
        status |= print_summary(trips.c_str(), r.round_trips / r.bits, 5, "trips/bit", kTrips);
    }
    return status;
}

}  // namespace torvex::bench
