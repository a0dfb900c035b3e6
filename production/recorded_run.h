// The production side of one board's run of a setup, around the shell's command: before the first
// programming clock the setup's files and their digests, the serial (the board's own, read from its UES,
// or the lot's next, reserved) and the start record; after the run the outcome. The record names only what
// options and the system say (host, operator, port): nothing is taken from the board but its UES number.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "production/production_database.h"
#include "production/serialised_fuse_file.h"
#include "shell/commands/shell_session.h"

namespace torvex::production {

// run --serial START [--serial-step N] [--serial-end END] [--serial-row R] [--new-serial].
struct SerialOptions {
    std::int64_t start = 1;
    std::int64_t step = 1;
    std::optional<std::int64_t> end = {};
    std::optional<int> row = {};  // the row whose UES takes the number; the first whose device has a UES
    bool new_serial = false;
};

// The row a serial goes into, its UES's digits and its file as the setup names it.
struct SerialRow {
    int row = 0;
    int digits = 0;
    std::string file;
};

// The row of `setup` that `asked` (or the first row whose device has a UES) names; refused (bad_input) when
// it has no UES, no fuse file, or an operation other than Program & Verify (which programs the UES).
std::expected<SerialRow, ProductionError> serial_row(const shell::ConfigurationSetup& setup, std::optional<int> asked);

// The lot a serial run of `setup` belongs to: the setup's path, the range, the digests of its fuse files.
std::expected<SerialLot, ProductionError> serial_lot(const shell::ConfigurationSetup& setup,
                                                     const std::string& setup_path, const SerialOptions& serial);

class RecordedRun {
public:
    // `start.started` is set by begin(). The database must outlive the run.
    RecordedRun(ProductionDatabase& db, RunStart start) : db_(db), start_(std::move(start)) {}

    // Before the first programming clock: the start record (with a serial reserved or kept); with a
    // serial, the engine is given the row's fuse file with the number in its UES, read by the engine (and
    // by a stream build) in place of the setup's while this run lives; a stream built before is stale. A
    // session that outlives the run must be told to read the setup's files again (read_rows_from_setup).
    // Nothing has been programmed when this fails.
    std::expected<void, ProductionError> begin(shell::ShellSession& session,
                                               const std::optional<SerialOptions>& serial);
    // The same for a command over one file (an .isp stream, a fuse file, vector files): `rows` as known.
    std::expected<void, ProductionError> begin(std::vector<RowOutcome> rows);

    const std::optional<std::int64_t>& serial() const { return started_.serial; }
    bool serial_kept() const { return started_.serial_kept; }
    bool begun() const { return started_.run_id != 0; }

    // The outcome; each row's file digest is the one taken at begin() (the file the engine read).
    std::expected<void, ProductionError> end(RunOutcome outcome);

private:
    ProductionDatabase& db_;
    RunStart start_;
    std::vector<RowOutcome> rows_;  // as begin() found them
    StartedRun started_;
    std::optional<SerialisedFuseFile> serialised_ = {};
};

// The row outcomes of `setup` as it stands (the statuses a command left), without digests.
std::vector<RowOutcome> setup_rows(const shell::ConfigurationSetup& setup);

}  // namespace torvex::production
