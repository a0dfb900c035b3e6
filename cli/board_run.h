// One board's recorded run of a setup: what `run` does, and what each of gang's workers does on its port.
// Opened first (the port, the setup; nothing clocked), so that a gang can check the serial range for
// every port before any board starts; then run: the serial and the start record before the first
// programming clock, Run Operation, the board saved, the outcome recorded.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "cli/cli_command.h"
#include "cli/console_ui.h"
#include "cli/setup_report.h"
#include "production/recorded_run.h"

namespace torvex::cli {

struct BoardRunOptions {
    std::string setup;
    std::string command = "run";  // as the record names it
    std::optional<production::SerialOptions> serial = {};
    std::optional<std::string> board_id = {};
    std::optional<std::filesystem::path> log_path = {};  // downld.log in the current folder unless given
};

struct BoardRunResult {
    int status = kExitFailed;
    SetupReport report;
    std::optional<std::int64_t> serial;
    bool serial_kept = false;
};

class BoardRun {
public:
    // `context` (its port, streams and options) must outlive the run.
    BoardRun(CliContext& context, BoardRunOptions options);
    ~BoardRun();

    // The records, the port and the setup; false when the run cannot start (said on the context's error
    // stream; the result holds the status).
    bool open();
    // The setup as the board's session read it (open() returned true).
    const shell::ConfigurationSetup& setup() const;
    production::ProductionDatabase* records() { return records_.get(); }

    // The run to its end (the row table, the board saved, the outcome recorded, the document): the
    // result, whose status is the exit status.
    BoardRunResult run();
    BoardRunResult result_if_unopened() { return std::move(result_); }

private:
    int end(int status, const std::string& note);
    void record_unrun(int status);

    CliContext& context_;
    BoardRunOptions options_;
    std::unique_ptr<production::ProductionDatabase> records_;
    std::unique_ptr<ConsoleShell> shell_;
    std::optional<production::RecordedRun> recorded_;
    BoardRunResult result_;
    std::int64_t board_ms_ = 0;
};

}  // namespace torvex::cli
