// The production database on a file of its own: schema and WAL, serials reserved once and marked, lots,
// records whole, filters, many workers reserving at once.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <set>
#include <thread>

#include "production/production_database.h"
#include "tests/support/temp_dir.h"

namespace torvex::production {
namespace {

// Each test gets a fresh fixture, so its own temporary folder and database file. Tests open that
// file through the real ProductionDatabase, and a second open in the same test sees what the first
// left there. A run goes through in two calls: start_run with start() and usually lot(), then
// end_run with the value start_run returned and an outcome().
class Database : public ::testing::Test {
protected:
    // A failed open is recorded as a test failure and gives null, so a test that goes on to use
    // the result has to stop there. Tests that expect a refusal call ProductionDatabase::open
    // themselves.
    std::unique_ptr<ProductionDatabase> open() {
        auto db = ProductionDatabase::open(dir_.file("records/production.sqlite"));
        EXPECT_TRUE(db) << (db ? "" : db.error().text);
        return db ? std::move(*db) : nullptr;
    }
    static RunStart start(std::string port = "sim:a.board") {
        return {.command = "run",
                .started = utc_now(),
                .host = "station",
                .operator_name = "op",
                .port = port,
                .version = "test",
                .setup_path = "lot.dld",
                .setup_sha256 = "abc"};
    }
    // Calls with the same arguments continue one lot: the first run gets `first`, the next `first`
    // + 1. `end` is the last number that may be given, so lot(1000, 1001) is good for two runs.
    static SerialRequest lot(std::int64_t first = 1000, std::optional<std::int64_t> end = std::nullopt) {
        return {.lot = {.setup_path = "lot.dld", .files_sha256 = "files", .start = first, .end = end, .digits = 8}};
    }
    // One row per run, and 12 ms on the board: HistoryFilters checks for exactly these values.
    static RunOutcome outcome(bool pass) {
        return {.pass = pass,
                .ended = utc_now(),
                .code = pass ? 0 : -3,
                .text = pass ? "" : "verify failed",
                .board_ms = 12,
                .rows = {{.position = 1,
                          .device = "4210",
                          .operation = "Program & Verify",
                          .file = "a.jed",
                          .file_sha256 = "f",
                          .status = pass ? "PASS" : "FAIL"}}};
    }
    test::TempDir dir_{"production-db"};
};

TEST_F(Database, NewFileIsWalWithTheSchemaVersionInAPrivateFolder) {
    // The handle closes at the end of this statement, so the raw connection below reads what
    // stayed in the file, not the state of an open connection.
    ASSERT_TRUE(open());
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(dir_.file("records/production.sqlite").c_str(), &raw), SQLITE_OK);
    auto pragma = [raw](const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, sql, -1, &st, nullptr);
        sqlite3_step(st);
        // The text belongs to the statement and is gone after sqlite3_finalize, so it is copied
        // first.
        std::string value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return value;
    };
    EXPECT_EQ(pragma("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(pragma("PRAGMA user_version"), std::to_string(kSchemaVersion));
    sqlite3_close(raw);
    // The mask leaves the nine rwx bits and drops set-id and sticky bits; what remains must be
    // 0700.
    EXPECT_EQ(std::filesystem::status(dir_.path() / "records").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

TEST_F(Database, AFileOfANewerSchemaIsRefusedAndLeftAsItWas) {
    ASSERT_TRUE(open());
    sqlite3* raw = nullptr;
    sqlite3_open(dir_.file("records/production.sqlite").c_str(), &raw);
    sqlite3_exec(raw, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    auto db = ProductionDatabase::open(dir_.file("records/production.sqlite"));
    ASSERT_FALSE(db);
    EXPECT_EQ(db.error().kind, ErrorKind::database);
    EXPECT_NE(db.error().text.find("newer"), std::string::npos) << db.error().text;
}

// A file written by the first schema (rows without their own text) is brought up to date in place: its runs
// kept, the new column there to write.
TEST_F(Database, AFileOfTheFirstSchemaIsMigratedWithItsRunsKept) {
    {
        // The inner block closes the database before the raw connection alters its tables.
        auto db = open();
        ASSERT_TRUE(db);
        auto started = db->start_run(start(), lot());
        ASSERT_TRUE(started);
        ASSERT_TRUE(db->end_run(*started, outcome(true)));
    }
    sqlite3* raw = nullptr;
    sqlite3_open(dir_.file("records/production.sqlite").c_str(), &raw);
    // Builds an old file by going backwards: the current schema less its result_text column, with
    // the version set back to 1.
    ASSERT_EQ(sqlite3_exec(raw, "ALTER TABLE run_rows DROP COLUMN result_text; PRAGMA user_version = 1", nullptr,
                           nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(raw);
    sqlite3_close(raw);
    auto db = open();
    ASSERT_TRUE(db);
    RunOutcome with_text = outcome(false);
    with_text.rows[0].text = "SDO = L, expected H";
    auto started = db->start_run(start(), lot());
    ASSERT_TRUE(started) << started.error().text;
    ASSERT_TRUE(db->end_run(*started, with_text));
    auto runs = db->history({});
    ASSERT_TRUE(runs);
    ASSERT_EQ(runs->size(), 2u);
    // The oldest run comes first. Its row has no text, and the second run getting 1001 shows that
    // the lot's count survived the migration too.
    EXPECT_EQ((*runs)[0].serial, 1000);
    EXPECT_EQ((*runs)[0].rows.at(0).status, "PASS");
    EXPECT_FALSE((*runs)[0].rows.at(0).text);
    EXPECT_EQ((*runs)[1].serial, 1001);
    EXPECT_EQ((*runs)[1].rows.at(0).text, "SDO = L, expected H");
}

TEST_F(Database, SerialsFollowEachOtherAndFailureVoidsWithoutReuse) {
    auto db = open();
    std::vector<std::int64_t> given;
    // The failure stands in the middle so that reuse would show: if 1001 were handed back, the
    // third run would get it instead of 1002.
    for (const bool pass : {true, false, true}) {
        auto started = db->start_run(start(), lot());
        ASSERT_TRUE(started) << started.error().text;
        given.push_back(*started->serial);
        ASSERT_TRUE(db->end_run(*started, outcome(pass)));
    }
    EXPECT_EQ(given, (std::vector<std::int64_t>{1000, 1001, 1002}));
    auto serials = db->serials();
    ASSERT_TRUE(serials);
    ASSERT_EQ(serials->size(), 3u);
    EXPECT_EQ((*serials)[0].state, "pass");
    EXPECT_EQ((*serials)[1].state, "void");
    EXPECT_EQ((*serials)[2].state, "pass");
}

TEST_F(Database, AStartWithoutAnEndKeepsItsNumberFromEveryLaterBoard) {
    auto db = open();
    auto killed = db->start_run(start(), lot());
    ASSERT_TRUE(killed);
    // Closing without end_run leaves the start record alone in the file, with its number already
    // reserved.
    db.reset();  // the program stopped hard: no end
    db = open();
    auto next = db->start_run(start(), lot());
    ASSERT_TRUE(next);
    EXPECT_EQ(*next->serial, *killed->serial + 1);
    auto runs = db->history({});
    ASSERT_TRUE(runs);
    EXPECT_EQ((*runs)[0].status, "started");
    EXPECT_TRUE((*runs)[0].rows.empty());
    EXPECT_FALSE((*runs)[0].ended);
}

TEST_F(Database, TheRangeEndAndTheDigitsRefuseBeforeAnythingIsReserved) {
    auto db = open();
    // Two runs use up 1000 and 1001, the whole range with its end included; the third start would
    // need 1002.
    ASSERT_TRUE(db->end_run(*db->start_run(start(), lot(1000, 1001)), outcome(true)));
    ASSERT_TRUE(db->end_run(*db->start_run(start(), lot(1000, 1001)), outcome(true)));
    auto past_end = db->start_run(start(), lot(1000, 1001));
    ASSERT_FALSE(past_end);
    EXPECT_EQ(past_end.error().kind, ErrorKind::range);
    // A gang of two asks for two numbers: only one is left.
    EXPECT_FALSE(db->check_serial_range(lot(1000, 1002).lot, 2));
    // The lot stands at 1002, so two more boards need 1002 and 1003. An end of 1002 is one short,
    // an end of 1003 just fits, and the answer is the first of the two numbers. A different end
    // does not make it a different lot.
    EXPECT_EQ(db->check_serial_range(lot(1000, 1003).lot, 2).value_or(0), 1002);
    // 99999999 is the last number that fits in 8 digits. The first start takes it; the next would
    // be 100000000, refused although this lot has no end.
    SerialRequest nine_digits = lot(99999999);
    ASSERT_TRUE(db->end_run(*db->start_run(start(), nine_digits), outcome(true)));
    auto too_long = db->start_run(start(), nine_digits);
    ASSERT_FALSE(too_long);
    EXPECT_EQ(too_long.error().kind, ErrorKind::range);
    // Two runs from the short range and one from the eight-digit lot.
    EXPECT_EQ(db->history({})->size(), 3u) << "a refused start writes no record";
}

TEST_F(Database, ALotWhoseFilesChangedIsRefused) {
    auto db = open();
    ASSERT_TRUE(db->start_run(start(), lot()));
    // Same setup path and start, other file hash: the lot is recognised, and the mismatch refuses
    // it both here and in the range check.
    SerialRequest changed = lot();
    changed.lot.files_sha256 = "other";
    auto refused = db->start_run(start(), changed);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ErrorKind::lot_changed);
    EXPECT_FALSE(db->check_serial_range(changed.lot, 1));
}

TEST_F(Database, AnotherLotsNumberIsNeverGivenAgain) {
    auto db = open();
    ASSERT_TRUE(db->start_run(start(), lot(1000)));
    ASSERT_TRUE(db->start_run(start(), lot(1000)));
    // The first lot has used 1000 and 1001. Another setup starting at 1001 runs into the second of
    // them and is refused, not moved on to 1002.
    SerialRequest overlapping = lot(1001);
    overlapping.lot.setup_path = "other.dld";
    auto refused = db->start_run(start(), overlapping);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ErrorKind::serial_taken);
}

TEST_F(Database, ABoardCarryingAKnownNumberKeepsItUnlessANewOneIsAsked) {
    auto db = open();
    auto first = db->start_run(start(), lot());
    ASSERT_TRUE(db->end_run(*first, outcome(false)));
    // `carried` is the number the board already holds. The first run failed and voided 1000, yet
    // the retest keeps it, and passing turns its state from void to pass.
    SerialRequest retest = lot();
    retest.carried = *first->serial;
    auto again = db->start_run(start(), retest);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->serial, first->serial);
    EXPECT_TRUE(again->serial_kept);
    ASSERT_TRUE(db->end_run(*again, outcome(true)));
    EXPECT_EQ(db->serials()->front().state, "pass");
    retest.new_serial = true;
    // new_serial wins over the carried number. The retest used up none, so the lot's next is still
    // 1001.
    EXPECT_EQ(db->start_run(start(), retest)->serial, 1001);
    // A number the database never gave is no identity: the board gets the lot's next.
    SerialRequest stranger = lot();
    stranger.carried = 5555;
    EXPECT_EQ(db->start_run(start(), stranger)->serial, 1002);
}

TEST_F(Database, HistoryFilters) {
    auto db = open();
    ASSERT_TRUE(db->end_run(*db->start_run(start(), lot()), outcome(true)));
    ASSERT_TRUE(db->end_run(*db->start_run(start(), lot()), outcome(false)));
    RunStart other = start();
    other.setup_path = "other.dld";
    // This run is started without a serial request, so only the first two runs have numbers, 1000
    // and 1001.
    ASSERT_TRUE(db->end_run(*db->start_run(other), outcome(true)));
    EXPECT_EQ(db->history({})->size(), 3u);
    EXPECT_EQ(db->history({.serial = 1001})->size(), 1u);
    EXPECT_EQ(db->history({.setup = "other.dld"})->size(), 1u);
    EXPECT_EQ(db->history({.failed = true})->front().serial, 1001);
    EXPECT_EQ(db->history({.since = "2000-01-01"})->size(), 3u);
    EXPECT_EQ(db->history({.since = "9999-01-01"})->size(), 0u);
    // `since` has to be a date: other text is an error, not an empty list. The unfiltered query
    // below still finds the runs afterwards.
    const auto bad = db->history({.since = "yesterday'; DROP TABLE runs; --"});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind, ErrorKind::bad_input);
    // Text that looks like SQL is only ever a bound value.
    EXPECT_EQ(db->history({.setup = "x' OR '1'='1"})->size(), 0u);
    const auto runs = db->history({});
    ASSERT_EQ(runs->front().rows.size(), 1u);
    EXPECT_EQ(runs->front().rows[0].status, "PASS");
    EXPECT_EQ(runs->front().board_ms, 12);
}

TEST_F(Database, ManyOpeningANewFileAtOnceMigrateItOnce) {
    std::vector<std::thread> threads;
    std::atomic<int> opened{0};
    for (int w = 0; w < 8; ++w)
        threads.emplace_back([&] {
            // Each thread has its own connection, and none has made the file beforehand, so all
            // eight may find it without a schema.
            auto db = ProductionDatabase::open(dir_.file("records/production.sqlite"));
            EXPECT_TRUE(db) << (db ? "" : db.error().text);
            if (db) ++opened;
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(opened, 8);
}

TEST_F(Database, WorkersReservingAtOnceNeverShareANumber) {
    // Creates the file first, so that the workers compete for numbers only and not for the
    // migration.
    open();
    constexpr int kWorkers = 8, kEach = 25;
    std::vector<std::vector<std::int64_t>> given(kWorkers);
    std::vector<std::thread> threads;
    for (int w = 0; w < kWorkers; ++w)
        threads.emplace_back([&, w] {
            auto db = ProductionDatabase::open(dir_.file("records/production.sqlite"));
            ASSERT_TRUE(db);
            for (int i = 0; i < kEach; ++i) {
                // All workers draw on one lot; only the port differs.
                auto started = (*db)->start_run(start("port" + std::to_string(w)), lot());
                ASSERT_TRUE(started) << started.error().text;
                // The outer vector has its full size before the threads start and each worker
                // appends to its own list, so no lock is needed.
                given[w].push_back(*started->serial);
                // Runs 0, 3, ... 24 fail, 9 of each worker's 25, so voided numbers are mixed in
                // and must not come back.
                ASSERT_TRUE((*db)->end_run(*started, outcome(i % 3 != 0)));
            }
        });
    for (std::thread& t : threads) t.join();
    std::set<std::int64_t> all;
    for (const auto& list : given) all.insert(list.begin(), list.end());
    // The set drops duplicates, so 200 entries mean 200 different numbers. With 1000 the lowest
    // and 1199 the highest, there is no gap.
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kWorkers * kEach));
    EXPECT_EQ(*all.begin(), 1000);
    EXPECT_EQ(*all.rbegin(), 1000 + kWorkers * kEach - 1) << "no number skipped either";
}

}  // namespace
}  // namespace torvex::production
