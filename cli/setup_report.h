// The result of a command over a setup's rows (check, run, scan-board, the stream commands): one record,
// shown as the row table or as the JSON document (docs/json-output.md).
#pragma once

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "catalog/result.h"
#include "shell/model/configuration_setup.h"

namespace torvex::cli {

struct RowRecord {
    int position = 0;  // the row's index: the chain position it describes
    std::string device;
    std::string operation;  // as the grid names it ("Program & Verify")
    std::string status;     // the grid's Status cell: PASS, FAIL, DONE, NA, a checksum
    std::string file;
    std::optional<EngineResult> code;  // the engine's result shown for the row, when one was
};

struct SetupReport {
    std::string command = {};  // "check", "run", "stream run", ...
    std::string setup = {};    // the file given (a setup or a stream file)
    std::vector<RowRecord> rows = {};
    std::optional<EngineResult> result = {};  // a result shown for the whole chain (a failed scan, the run's end)
    bool simulated_board = false;
    std::optional<std::vector<int>> failing_chips = {};  // a stream play: the chips it names (1 = row 1)
    bool more_failing_chips = false;                     // more than those failed
};

// The results the engine showed while a command ran: per row, and for the whole chain.
struct ShownResults {
    std::map<int, EngineResult> rows;
    std::optional<EngineResult> chain;
    std::optional<std::vector<int>> failing_chips;  // a stream play's, as the engine listed them
    bool more_failing_chips = false;
};

// The record of `setup`'s rows as they stand, with the results shown.
SetupReport setup_report(std::string command, std::string file, const shell::ConfigurationSetup* setup,
                         const ShownResults& shown, bool simulated_board);

// The row table ("row  device  operation  status  file").
void print_row_table(std::ostream& out, const SetupReport& report);
void print_row_table(std::ostream& out, const shell::ConfigurationSetup& setup);

// One "torvex-cli: row N (DEVICE): CODE TEXT" line per row, and for the chain, whose result is a failure.
void print_failures(std::ostream& err, const SetupReport& report);

// The document; `ok` is the command's outcome (exit status 0).
nlohmann::json setup_document(const SetupReport& report, bool ok);

}  // namespace torvex::cli
