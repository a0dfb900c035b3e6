// Reading the records back: the runs a filter selects with their rows, and the serials given out.
#include <regex>

#include "production/internal/statement.h"
#include "production/production_database.h"

namespace torvex::production {

namespace {

using internal::SqlFailure;
using internal::Statement;

// Appends the run's rows in position order. run.id must already be set, and run.rows should be
// empty on entry.
void read_rows(sqlite3* db, RunRecord& run) {
    Statement rows(db,
                   "SELECT position, device, operation, file, file_sha256, status, checksum, result_code, result_text "
                   "FROM run_rows WHERE run_id = ?1 ORDER BY position");
    rows.bind(1, run.id);
    while (rows.step()) {
        // Columns are numbered from 0 in the order of the SELECT list. The last three are read as
        // optionals, so a NULL code stays distinct from code 0.
        run.rows.push_back({.position = static_cast<int>(rows.integer(0)),
                            .device = rows.text(1),
                            .operation = rows.text(2),
                            .file = rows.text(3),
                            .file_sha256 = rows.text(4),
                            .status = rows.text(5),
                            .checksum = rows.optional_text(6),
                            .code = rows.optional_integer(7),
                            .text = rows.optional_text(8)});
    }
}

}  // namespace

// The whole text must match, and each finer part needs the one before it: "2024-05-01",
// "2024-05-01T08" and "2024-05-01T08:30:15.250Z" pass, while "2024-05-01Z" does not, as Z needs a
// time. Only the shape is checked, not the calendar.
bool is_record_time(const std::string& text) {
    static const std::regex kTime(R"(\d{4}-\d{2}-\d{2}(T\d{2}(:\d{2}(:\d{2}(\.\d{1,3})?)?)?Z?)?)");
    return std::regex_match(text, kTime);
}

std::expected<std::vector<RunRecord>, ProductionError> ProductionDatabase::history(const HistoryFilter& filter) {
    if (filter.since && !is_record_time(*filter.since))
        return std::unexpected(
            ProductionError{ErrorKind::bad_input,
                            "--since takes a date YYYY-MM-DD or a UTC time YYYY-MM-DDTHH:MM:SS, not " + *filter.since});
    try {
        // Each filter is a bound value that a NULL switches off: one statement for every combination.
        Statement query(db_,
                        "SELECT id, command, started, host, operator, port, version, setup_path, setup_sha256, "
                        "board_id, serial, status, ended, result_code, result_text, board_ms FROM runs "
                        "WHERE (?1 IS NULL OR serial = ?1) AND (?2 IS NULL OR started >= ?2) "
                        "AND (?3 IS NULL OR setup_path = ?3) AND (?4 = 0 OR status <> 'pass') ORDER BY id");
        // An unset filter is bound as NULL. Times are compared as text: "2024-05-01T08:00:00"
        // sorts after its own prefix "2024-05-01", so a bare date selects runs from the start of
        // that day.
        query.bind(1, filter.serial).bind(2, filter.since).bind(3, filter.setup);
        // With 1, each run whose status is anything but 'pass' is kept, not just one kind of
        // failure.
        query.bind(4, std::int64_t{filter.failed ? 1 : 0});
        std::vector<RunRecord> runs;
        while (query.step()) {
            RunRecord run;
            run.id = query.integer(0);
            // The numbers follow the SELECT list above, so a column inserted there shifts the ones
            // after it here.
            run.start = {.command = query.text(1),
                         .started = query.text(2),
                         .host = query.text(3),
                         .operator_name = query.text(4),
                         .port = query.text(5),
                         .version = query.text(6),
                         .setup_path = query.text(7),
                         .setup_sha256 = query.text(8),
                         .board_id = query.optional_text(9)};
            run.serial = query.optional_integer(10);
            run.status = query.text(11);
            run.ended = query.optional_text(12);
            run.code = query.optional_integer(13);
            run.text = query.optional_text(14);
            run.board_ms = query.optional_integer(15);
            runs.push_back(std::move(run));
        }
        // Rows are read once the run query has reached its end, with one further query per run. If
        // one fails, the list built so far is dropped and the caller gets only the error.
        for (RunRecord& run : runs) read_rows(db_, run);
        return runs;
    } catch (const SqlFailure& failure) {
        return std::unexpected(ProductionError{ErrorKind::database, failure.what()});
    }
}

// Lists the serials in ascending order with their states; an empty table gives an empty list, not
// an error.
std::expected<std::vector<SerialState>, ProductionError> ProductionDatabase::serials() {
    try {
        Statement query(db_, "SELECT serial, state FROM serials ORDER BY serial");
        std::vector<SerialState> out;
        while (query.step()) out.push_back({query.integer(0), query.text(1)});
        return out;
    } catch (const SqlFailure& failure) {
        return std::unexpected(ProductionError{ErrorKind::database, failure.what()});
    }
}

}  // namespace torvex::production
