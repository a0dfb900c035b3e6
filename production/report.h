// The report over run records: per setup and day (UTC, of the run's start), the boards, how many passed
// on their first recorded attempt that day, the failures by result code, the mean board time.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "production/run_record.h"

namespace torvex::production {

// Where the failures of runs that ended without an outcome (stopped hard) are counted.
inline constexpr std::string_view kNoOutcomeCause = "no-outcome";
// ... and of failed runs without an engine result (the port or the setup could not be opened).
inline constexpr std::string_view kNoCodeCause = "none";

struct ReportLine {
    std::string setup;
    std::string day;  // YYYY-MM-DD
    int runs = 0;
    int boards = 0;                       // a board is its serial, else its --board-id, else its run alone
    int first_pass = 0;                   // boards whose first run of the day passed
    double first_pass_yield = 0;          // first_pass / boards
    std::map<std::string, int> failures;  // runs that did not pass, by result code (and the two causes above)
    double mean_board_ms = 0;             // over the runs with an outcome
};

std::vector<ReportLine> production_report(std::span<const RunRecord> runs);

// The identity `report` counts a run's board by.
std::string board_identity(const RunRecord& run);

}  // namespace torvex::production
