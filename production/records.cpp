// Serials and run records: a serial reserved with the run's start in one committed transaction before the
// first clock; the outcome, the rows and the serial's state in one transaction at the end. A number once
// in the serials table is never given again, whatever became of its run.

#include "production/internal/statement.h"
#include "production/internal/text.h"
#include "production/production_database.h"
#include "production/serial_numbers.h"

namespace torvex::production {

namespace {

using internal::SqlFailure;
using internal::Statement;

ProductionError database_error(const SqlFailure& failure) {
    return {ErrorKind::database, failure.what()};
}

struct Lot {
    std::optional<std::int64_t> id;  // none before the lot's first run
    std::int64_t next = 0;           // the number it gives next
};

// The lot of `request`, with the number it gives next; refused when its files have changed.
std::expected<Lot, ProductionError> find_lot(sqlite3* db, const SerialLot& lot) {
    Statement query(db,
                    "SELECT id, files_sha256 FROM lots WHERE setup_path = ?1 AND serial_start = ?2 "
                    "AND serial_step = ?3");
    query.bind(1, lot.setup_path).bind(2, lot.start).bind(3, lot.step);
    if (!query.step()) return Lot{std::nullopt, lot.start};
    Lot found{query.integer(0), lot.start};
    if (query.text(1) != lot.files_sha256)
        return std::unexpected(
            ProductionError{ErrorKind::lot_changed,
                            internal::text_of("a fuse file of ", lot.setup_path,
                                              " has changed since the lot's first run (serials from ", lot.start,
                                              "): start a new lot with another --serial, or restore the file")});
    Statement last(db, "SELECT MAX(serial) FROM serials WHERE lot_id = ?1");
    last.bind(1, *found.id);
    if (last.step() && !last.is_null(0)) found.next = last.integer(0) + lot.step;
    return found;
}

std::expected<void, ProductionError> check_fits(const SerialLot& lot, std::int64_t last) {
    if (lot.end && last > *lot.end)
        return std::unexpected(ProductionError{
            ErrorKind::range, internal::text_of("the next serial ", last, " passes --serial-end ", *lot.end)});
    if (!serial_fits(last, lot.digits))
        return std::unexpected(ProductionError{
            ErrorKind::range,
            internal::text_of("the serial ", last, " does not fit the UES's ", lot.digits, " hexadecimal digits")});
    return {};
}

bool serial_exists(sqlite3* db, std::int64_t serial) {
    Statement query(db, "SELECT 1 FROM serials WHERE serial = ?1");
    query.bind(1, serial);
    return query.step();
}

// Gives the lot's next number (the lot made at its first run), as part of the caller's transaction.
std::expected<std::int64_t, ProductionError> reserve(sqlite3* db, const SerialLot& lot, const std::string& now) {
    auto found = find_lot(db, lot);
    if (!found) return std::unexpected(found.error());
    if (auto fits = check_fits(lot, found->next); !fits) return std::unexpected(fits.error());
    if (serial_exists(db, found->next))
        return std::unexpected(
            ProductionError{ErrorKind::serial_taken,
                            internal::text_of("the serial ", found->next,
                                              " has been given out by another lot: give each lot its own range")});
    if (!found->id) {
        Statement make(db,
                       "INSERT INTO lots (setup_path, serial_start, serial_step, files_sha256, created) "
                       "VALUES (?1, ?2, ?3, ?4, ?5)");
        make.bind(1, lot.setup_path).bind(2, lot.start).bind(3, lot.step).bind(4, lot.files_sha256).bind(5, now);
        make.run();
        found->id = sqlite3_last_insert_rowid(db);
    }
    Statement insert(db, "INSERT INTO serials (serial, lot_id, state, reserved) VALUES (?1, ?2, 'reserved', ?3)");
    insert.bind(1, found->next).bind(2, *found->id).bind(3, now);
    insert.run();
    return found->next;
}

}  // namespace

std::expected<std::int64_t, ProductionError> ProductionDatabase::check_serial_range(const SerialLot& lot, int count) {
    try {
        auto found = find_lot(db_, lot);
        if (!found) return std::unexpected(found.error());
        if (auto fits = check_fits(lot, found->next + (count - 1) * lot.step); !fits)
            return std::unexpected(fits.error());
        return found->next;
    } catch (const SqlFailure& failure) {
        return std::unexpected(database_error(failure));
    }
}

std::expected<bool, ProductionError> ProductionDatabase::knows_serial(std::int64_t serial) {
    try {
        return serial_exists(db_, serial);
    } catch (const SqlFailure& failure) {
        return std::unexpected(database_error(failure));
    }
}

std::expected<StartedRun, ProductionError> ProductionDatabase::start_run(const RunStart& start,
                                                                         const std::optional<SerialRequest>& serial) {
    try {
        internal::Transaction transaction(db_);
        StartedRun started;
        if (serial) {
            if (serial->carried && !serial->new_serial && serial_exists(db_, *serial->carried)) {
                started.serial = serial->carried;
                started.serial_kept = true;
            } else {
                auto given = reserve(db_, serial->lot, start.started);
                if (!given) return std::unexpected(given.error());
                started.serial = *given;
            }
        }
        Statement insert(db_,
                         "INSERT INTO runs (command, started, host, operator, port, version, setup_path, "
                         "setup_sha256, serial, board_id, status) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 'started')");
        insert.bind(1, start.command).bind(2, start.started).bind(3, start.host).bind(4, start.operator_name);
        insert.bind(5, start.port).bind(6, start.version).bind(7, start.setup_path).bind(8, start.setup_sha256);
        insert.bind(9, started.serial).bind(10, start.board_id);
        insert.run();
        started.run_id = sqlite3_last_insert_rowid(db_);
        transaction.commit();
        return started;
    } catch (const SqlFailure& failure) {
        return std::unexpected(database_error(failure));
    }
}

namespace {

// The outcome is committed without waiting for the disk's sync: a power cut before the next sync (the next
// run's start, on any connection, syncs the whole log) loses it, and leaves the run as one stopped hard
// (started, its number reserved and so void): no number is given twice, no board recorded PASS that was not.
// A start, which reserves a number, is always synced before its commit returns.
class UnsyncedCommits {
public:
    explicit UnsyncedCommits(sqlite3* db) : db_(db) { Statement(db_, "PRAGMA synchronous = NORMAL").run(); }
    ~UnsyncedCommits() { sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr); }
    UnsyncedCommits(const UnsyncedCommits&) = delete;
    UnsyncedCommits& operator=(const UnsyncedCommits&) = delete;

private:
    sqlite3* db_;
};

}  // namespace

std::expected<void, ProductionError> ProductionDatabase::end_run(const StartedRun& started, const RunOutcome& outcome) {
    try {
        const UnsyncedCommits unsynced(db_);
        internal::Transaction transaction(db_);
        Statement update(db_,
                         "UPDATE runs SET ended = ?1, status = ?2, result_code = ?3, result_text = ?4, "
                         "board_ms = ?5 WHERE id = ?6 AND status = 'started'");
        update.bind(1, outcome.ended).bind(2, std::string_view(outcome.pass ? "pass" : "fail"));
        update.bind(3, outcome.code).bind(4, outcome.text).bind(5, outcome.board_ms).bind(6, started.run_id);
        update.run();
        if (sqlite3_changes(db_) != 1)
            throw SqlFailure(internal::text_of("run ", started.run_id, " has no open record to end"), SQLITE_NOTFOUND);
        Statement row(db_,
                      "INSERT INTO run_rows (run_id, position, device, operation, file, file_sha256, status, "
                      "checksum, result_code, result_text) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
        for (const RowOutcome& r : outcome.rows) {
            row.bind(1, started.run_id).bind(2, std::int64_t{r.position}).bind(3, r.device).bind(4, r.operation);
            row.bind(5, r.file)
                .bind(6, r.file_sha256)
                .bind(7, r.status)
                .bind(8, r.checksum)
                .bind(9, r.code)
                .bind(10, r.text);
            row.run();
            row.reset();
        }
        if (started.serial) {
            Statement mark(db_, "UPDATE serials SET state = ?1 WHERE serial = ?2");
            mark.bind(1, std::string_view(outcome.pass ? "pass" : "void")).bind(2, *started.serial);
            mark.run();
        }
        transaction.commit();
        return {};
    } catch (const SqlFailure& failure) {
        return std::unexpected(database_error(failure));
    }
}

}  // namespace torvex::production
