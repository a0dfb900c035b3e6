// torvex-cli's side of the production database: the file the options name (--db FILE, else the default
// under $XDG_DATA_HOME; none with --no-record), a run's identity as the options and the system give it
// (host, operator, port, program version: never anything read from a board), and the outcome of a command
// over a setup's rows as the record keeps it.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "cli/cli_command.h"
#include "cli/file_plan.h"
#include "cli/setup_report.h"
#include "production/production_database.h"
#include "production/recorded_run.h"

namespace torvex::cli {

// Where the records go: --db, else the default file; empty with --no-record.
std::filesystem::path records_path(const CliContext& context);

// The database (written in place) added to what a recorded command uses: never one of its other files.
FilePlan& with_records(FilePlan& plan, const CliContext& context);

// The database the options name, opened and migrated; nullptr with --no-record. When it cannot be opened
// the reason is said on standard error and the status is kExitFailed: the run must not start.
std::expected<std::unique_ptr<production::ProductionDatabase>, int> open_records(CliContext& context);

// A file as the records name it: absolute, so that a lot or a filter means one setup from any folder.
std::string record_path(const std::string& file);

// The identity of a run of `command` on the file it was given (its digest empty when it cannot be
// read: the command then says why).
production::RunStart run_start(const CliContext& context, std::string command, const std::string& file);

// The record of a command's end: passed, the result code and text (the chain's, else the first failing
// row's), the rows as the report has them.
production::RunOutcome setup_outcome(const SetupReport& report, bool pass, std::int64_t board_ms);

// Writes the outcome; on failure says so and returns kExitFailed, else `status`.
int record_outcome(CliContext& context, production::RecordedRun& run, const production::RunOutcome& outcome,
                   int status);

// A command over one file (stream run, stream verify, op, ate replay) recorded as one run: the start
// written when it is made, before the board is touched; the outcome once the board is saved.
struct RecordIdentity {
    std::optional<std::string> board_id = {};  // --board-id
    bool serial = false;                       // the start waits for begin_serial(), once the setup is open
};

class FileRunRecord {
public:
    FileRunRecord(CliContext& context, std::string command, const std::string& file, RecordIdentity identity = {});
    ~FileRunRecord();
    // The exit status when the records cannot be written (said): the command must not run.
    std::optional<int> refusal() const { return refusal_; }
    // With a serial: the board's own number read or the lot's next reserved, and the start written, before
    // the first programming clock; the row's fuse file then read with the number in its UES. The exit
    // status when refused (said): nothing was programmed.
    std::optional<int> begin_serial(shell::ShellSession& session, const production::SerialOptions& serial);
    std::optional<std::int64_t> serial() const { return run_ ? run_->serial() : std::nullopt; }
    bool serial_kept() const { return run_ && run_->serial_kept(); }
    // The outcome written; `status`, or kExitFailed when it could not be.
    int end(int status, production::RunOutcome outcome);

private:
    CliContext& context_;
    std::unique_ptr<production::ProductionDatabase> db_;
    std::optional<production::RecordedRun> run_;
    std::optional<int> refusal_;
};

// "serial N" (with "(the board's own, kept)" for a board that carried it) once the run has one.
void say_serial(CliContext& context, const production::RecordedRun& run);

// A refusal of the production side before the first clock: said, and its exit status (2 for a bad
// option value, 1 otherwise).
int refuse_production(CliContext& context, const production::ProductionError& error);

}  // namespace torvex::cli
