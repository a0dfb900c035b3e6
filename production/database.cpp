// Opening the production database: the folder made private when it is new, WAL, a busy timeout, and
// the schema brought to kSchemaVersion by the migrations in order, each in its own transaction.
#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "production/internal/statement.h"
#include "production/internal/text.h"
#include "production/production_database.h"

namespace torvex::production {

namespace {

using internal::SqlFailure;
using internal::Statement;

// Migration i brings the schema from version i to i + 1. Never edit one that has shipped: add the next.
constexpr std::array<std::string_view, kSchemaVersion> kMigrations{
    R"sql(
CREATE TABLE lots (
    id INTEGER PRIMARY KEY,
    setup_path TEXT NOT NULL,
    serial_start INTEGER NOT NULL,
    serial_step INTEGER NOT NULL,
    files_sha256 TEXT NOT NULL,
    created TEXT NOT NULL,
    UNIQUE (setup_path, serial_start, serial_step)
);
CREATE TABLE serials (
    serial INTEGER PRIMARY KEY,
    lot_id INTEGER NOT NULL REFERENCES lots(id),
    state TEXT NOT NULL CHECK (state IN ('reserved', 'pass', 'void')),
    reserved TEXT NOT NULL
);
CREATE TABLE runs (
    id INTEGER PRIMARY KEY,
    command TEXT NOT NULL,
    started TEXT NOT NULL,
    ended TEXT,
    host TEXT NOT NULL,
    operator TEXT NOT NULL,
    port TEXT NOT NULL,
    version TEXT NOT NULL,
    setup_path TEXT NOT NULL,
    setup_sha256 TEXT NOT NULL,
    serial INTEGER REFERENCES serials(serial),
    board_id TEXT,
    status TEXT NOT NULL CHECK (status IN ('started', 'pass', 'fail')),
    result_code INTEGER,
    result_text TEXT,
    board_ms INTEGER
);
CREATE INDEX runs_by_start ON runs(started);
CREATE INDEX runs_by_serial ON runs(serial);
CREATE TABLE run_rows (
    run_id INTEGER NOT NULL REFERENCES runs(id),
    position INTEGER NOT NULL,
    device TEXT NOT NULL,
    operation TEXT NOT NULL,
    file TEXT NOT NULL,
    file_sha256 TEXT NOT NULL,
    status TEXT NOT NULL,
    checksum TEXT,
    result_code INTEGER,
    PRIMARY KEY (run_id, position)
);
)sql",
    // A row's own result text: what an ATE replay says of each vector file.
    R"sql(
ALTER TABLE run_rows ADD COLUMN result_text TEXT;
)sql",
};

// A busy database (another worker or station program holding the write lock) is waited for this long.
constexpr int kBusyTimeoutMs = 10'000;
constexpr int kRetryMs = 5;

// How a writer waits for the write lock. SQLite's own timeout handler sleeps 1, 2, 5, 10, 15, 20, 25 ms ...
// between tries, so a gang's worker that finds the lock held sleeps 33 ms after five tries for a commit
// that holds it for well under a millisecond on a memory file system (a few on a disk, waiting for its
// sync): the workers ending together queued behind each other's sleeps, not each other's commits. Tries
// 250 us apart for the first 10 ms, then a millisecond apart, up to kBusyTimeoutMs in all.
constexpr auto kShortRetry = std::chrono::microseconds(250);
constexpr int kShortTries = 40;

int retry_while_busy(void*, int tries) {
    const auto waited = tries < kShortTries
                            ? tries * kShortRetry
                            : kShortTries * kShortRetry + std::chrono::milliseconds(tries - kShortTries);
    if (waited >= std::chrono::milliseconds(kBusyTimeoutMs)) return 0;  // SQLITE_BUSY to the caller
    std::this_thread::sleep_for(tries < kShortTries ? std::chrono::microseconds(kShortRetry)
                                                    : std::chrono::microseconds(1000));
    return 1;
}

// Puts the file in WAL mode (it stays so). Changing the mode takes the file's exclusive lock and does not
// wait for it on the busy timeout: a new file opened by several programs at once is retried here.
std::string wal_mode(sqlite3* db) {
    for (int waited_ms = 0;; waited_ms += kRetryMs) {
        try {
            Statement query(db, "PRAGMA journal_mode = WAL");
            query.step();
            return query.text(0);
        } catch (const SqlFailure& failure) {
            if ((failure.code() & 0xFF) != SQLITE_BUSY || waited_ms >= kBusyTimeoutMs) throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMs));
    }
}

std::int64_t schema_version(sqlite3* db) {
    Statement query(db, "PRAGMA user_version");
    query.step();
    return query.integer(0);
}

// Each step under the write lock, the version read again inside it: two programs (or a gang's workers)
// opening a new file at once migrate it once.
void migrate(sqlite3* db) {
    for (;;) {
        const std::int64_t version = schema_version(db);
        if (version > kSchemaVersion)
            throw SqlFailure(internal::text_of("the database has schema version ", version,
                                               ", newer than this program's ", kSchemaVersion),
                             SQLITE_MISMATCH);
        if (version == kSchemaVersion) return;
        internal::Transaction transaction(db);
        const std::int64_t locked = schema_version(db);
        if (locked != version) continue;  // another program migrated meanwhile
        internal::check_sql(
            db, sqlite3_exec(db, kMigrations[static_cast<std::size_t>(version)].data(), nullptr, nullptr, nullptr),
            SQLITE_OK, "migrating the schema");
        // PRAGMA takes no bound value; the number is this program's own constant.
        Statement(db, internal::text_of("PRAGMA user_version = ", version + 1)).run();
        transaction.commit();
    }
}

}  // namespace

std::string utc_now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(millis));
    return text;
}

std::filesystem::path default_database_path() {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home && *data_home == '/') return std::filesystem::path(data_home) / "torvex" / "production.sqlite";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::filesystem::path(home) / ".local" / "share" / "torvex" / "production.sqlite";
    return {};
}

std::expected<std::unique_ptr<ProductionDatabase>, ProductionError> ProductionDatabase::open(
    const std::filesystem::path& path) {
    if (path.empty()) return std::unexpected(ProductionError{ErrorKind::database, "no database file given"});
    const std::filesystem::path folder = path.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) {
            std::filesystem::create_directories(folder, ec);
            if (ec)
                return std::unexpected(ProductionError{
                    ErrorKind::database, "cannot make the folder " + folder.string() + ": " + ec.message()});
            ::chmod(folder.c_str(), 0700);  // the records name operators and hosts
        }
    }
    sqlite3* db = nullptr;
    const int status =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::unique_ptr<ProductionDatabase> opened(new ProductionDatabase(db, path));
    try {
        internal::check_sql(db, status, SQLITE_OK, "opening " + path.string());
        sqlite3_busy_handler(db, retry_while_busy, nullptr);
        sqlite3_extended_result_codes(db, 1);
        const std::string journal = wal_mode(db);
        if (journal != "wal")
            throw SqlFailure(path.string() + " cannot be put in WAL mode (" + journal + ")", SQLITE_ERROR);
        // FULL: a commit is on the disk before it returns, so a reserved serial survives a power cut.
        Statement(db, "PRAGMA synchronous = FULL").run();
        Statement(db, "PRAGMA foreign_keys = ON").run();
        migrate(db);
    } catch (const SqlFailure& failure) {
        return std::unexpected(ProductionError{ErrorKind::database, failure.what()});
    }
    return opened;
}

ProductionDatabase::~ProductionDatabase() {
    sqlite3_close_v2(db_);
}

}  // namespace torvex::production
