// The production database: one SQLite file per station holding the serial numbers given out (each
// reserved in a committed transaction before a board is clocked, then marked pass or void) and a record
// of every run (its start written before the first clock, its outcome and rows in one transaction at the
// end). docs/production.md describes the schema.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "production/run_record.h"

struct sqlite3;

namespace torvex::production {

// The schema this program writes; a file of a newer schema is refused, an older one migrated.
inline constexpr int kSchemaVersion = 2;

// $XDG_DATA_HOME/torvex/production.sqlite, else ~/.local/share/torvex/production.sqlite; empty when
// neither variable is set.
std::filesystem::path default_database_path();

// What a serial run asks of the lot: the range and the digits of the UES the number goes into.
struct SerialLot {
    std::string setup_path;    // with start and step: the lot's identity
    std::string files_sha256;  // the setup's fuse files at this run; the lot's first run fixes them
    std::int64_t start = 0;
    std::int64_t step = 1;
    std::optional<std::int64_t> end = {};  // the last number that may be given
    int digits = 0;                        // hexadecimal digits of the UES: the number's decimal digits must fit
};

struct SerialRequest {
    SerialLot lot;
    std::optional<std::int64_t> carried = {};  // the number the board's UES already holds, when it is a serial
    bool new_serial = false;                   // --new-serial: a new number even for a board the database knows
};

struct StartedRun {
    std::int64_t run_id = 0;
    std::optional<std::int64_t> serial = {};
    bool serial_kept = false;  // the board's own number (rework, retest), not a new one
};

class ProductionDatabase {
public:
    // Opens (creating it and its folder when missing) and migrates the file; WAL, a busy timeout.
    static std::expected<std::unique_ptr<ProductionDatabase>, ProductionError> open(const std::filesystem::path& path);
    ~ProductionDatabase();
    ProductionDatabase(const ProductionDatabase&) = delete;
    ProductionDatabase& operator=(const ProductionDatabase&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // The first of `count` numbers the lot would give next (a gang asks for one per port), refused when the
    // last of them passes the end or the UES's digits, or when the lot's fuse files have changed.
    std::expected<std::int64_t, ProductionError> check_serial_range(const SerialLot& lot, int count);
    // Whether the number has been given out (in any state).
    std::expected<bool, ProductionError> knows_serial(std::int64_t serial);

    // The start of a run, committed before the board is clocked: with a request, the serial reserved (or
    // the board's own kept) in the same transaction.
    std::expected<StartedRun, ProductionError> start_run(const RunStart& start,
                                                         const std::optional<SerialRequest>& serial = std::nullopt);
    // The outcome and the rows, and the serial marked pass or void, in one transaction.
    std::expected<void, ProductionError> end_run(const StartedRun& started, const RunOutcome& outcome);

    // The runs `filter` selects, oldest first, each with its rows.
    std::expected<std::vector<RunRecord>, ProductionError> history(const HistoryFilter& filter);
    // The numbers given out and their state ("reserved", "pass", "void"), in order.
    std::expected<std::vector<SerialState>, ProductionError> serials();

private:
    ProductionDatabase(sqlite3* db, std::filesystem::path path) : db_(db), path_(std::move(path)) {}
    sqlite3* db_;
    std::filesystem::path path_;
};

}  // namespace torvex::production
