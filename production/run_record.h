// What the production database records of one run, and the filter history reads it with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace torvex::production {

enum class ErrorKind {
    database,      // the file cannot be opened, read or written (a full disk included)
    range,         // the next serial passes --serial-end or the UES's digits
    lot_changed,   // a fuse file of the lot differs from the lot's first run
    serial_taken,  // the next number of the lot has been given out by another lot
    bad_input,     // a filter or date that cannot be used
};

struct ProductionError {
    ErrorKind kind;
    std::string text = {};
};

// A row of the setup as the run leaves it.
struct RowOutcome {
    int position = 0;
    std::string device = {};
    std::string operation = {};  // as the grid names it ("Program & Verify")
    std::string file = {};       // the setup's file (not the serialised copy the engine read)
    std::string file_sha256 = {};
    std::string status = {};                   // PASS, FAIL, DONE, NA, a checksum, or empty when not reached
    std::optional<std::string> checksum = {};  // the checksum read, for a Checksum row
    std::optional<std::int64_t> code = {};     // the engine's result shown for the row
    std::optional<std::string> text = {};      // the row's own word on it, where its command has one
};

// What is known before the first clock.
struct RunStart {
    std::string command = {};  // "run", "gang", "stream run", "stream verify", "op", "ate replay"
    std::string started = {};  // UTC, "2027-01-04T09:30:00.123Z"
    std::string host = {};
    std::string operator_name = {};
    std::string port = {};
    std::string version = {};
    std::string setup_path = {};  // the file the command was given
    std::string setup_sha256;
    std::optional<std::string> board_id = {};  // --board-id (a barcode)
};

struct RunOutcome {
    bool pass = false;
    std::string ended = {};
    std::optional<std::int64_t> code = {};  // the run's result code (0 when it passed; none without one)
    std::string text = {};                  // its text
    std::int64_t board_ms = 0;              // the board's clock over the run
    std::vector<RowOutcome> rows = {};
};

// Run status in the file: "started" (no outcome recorded: the program was stopped hard), "pass", "fail".
struct RunRecord {
    std::int64_t id = 0;
    RunStart start;
    std::optional<std::int64_t> serial = {};
    std::string status = {};
    std::optional<std::string> ended = {};
    std::optional<std::int64_t> code = {};
    std::optional<std::string> text = {};
    std::optional<std::int64_t> board_ms = {};
    std::vector<RowOutcome> rows = {};
};

struct HistoryFilter {
    std::optional<std::int64_t> serial = {};
    std::optional<std::string> since = {};  // "YYYY-MM-DD" or a UTC time as the records write it
    std::optional<std::string> setup = {};  // the setup path as the runs recorded it
    bool failed = false;                    // only runs that did not pass (failed, or without an outcome)
};

struct SerialState {
    std::int64_t serial = 0;
    std::string state = {};  // "reserved", "pass", "void"
};

// A date (YYYY-MM-DD) or a UTC time as the records write them (YYYY-MM-DDTHH:MM:SS.mmmZ, or a part of it):
// what --since takes, compared as text, since the records' times sort as text.
bool is_record_time(const std::string& text);

// The current UTC time as the records write it.
std::string utc_now();

}  // namespace torvex::production
