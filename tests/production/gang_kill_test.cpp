// gang of four boards with serials, stopped hard at random moments (SIGKILL), with a board losing power at
// a random clock and the database's disk full, then run to the end. After every round: no number in two
// boards' UES or given to two boards in the records, every record whole or absent, no board recorded PASS
// that does not hold its fuse files and its number.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>

#include <chrono>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "tests/production/production_rig.h"

namespace torvex::test {
namespace {

constexpr int kBoards = 4;
constexpr int kKills = 50;
constexpr int kPowerRounds = 6;
constexpr int kFullDiskRounds = 6;

// The database's folder on a memory disk of its own size, where the test may mount one (root); the
// full-disk rounds need it.
class RecordsDisk {
public:
    explicit RecordsDisk(const std::filesystem::path& folder) : folder_(folder) {
        std::filesystem::create_directories(folder_);
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=16m,mode=0700") == 0;
    }
    ~RecordsDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    // Fills the disk but `left` bytes (a file of zeros; writing stops at the first short write).
    void fill_leaving(std::size_t left) {
        const std::filesystem::path filler = folder_ / "filler";
        {
            std::ofstream out(filler, std::ios::binary);
            const std::string block(4096, '\0');
            while (out.write(block.data(), block.size())) {}
        }
        std::filesystem::resize_file(
            filler, std::filesystem::file_size(filler) > left ? std::filesystem::file_size(filler) - left : 0);
    }
    void empty() { std::filesystem::remove(folder_ / "filler"); }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};

struct RunRow {
    std::int64_t id;
    std::string status, port;
    bool ended;
    std::optional<std::int64_t> serial;
    int rows;
};

std::vector<RunRow> read_runs(const std::string& db) {
    sqlite3* raw = nullptr;
    std::vector<RunRow> runs;
    if (sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(raw);
        return runs;
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw,
                       "SELECT id, status, port, ended IS NOT NULL, serial, "
                       "(SELECT COUNT(*) FROM run_rows WHERE run_id = runs.id) FROM runs ORDER BY id",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        runs.push_back(
            {sqlite3_column_int64(st, 0), reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
             reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), sqlite3_column_int(st, 3) != 0,
             sqlite3_column_type(st, 4) == SQLITE_NULL ? std::nullopt : std::optional(sqlite3_column_int64(st, 4)),
             sqlite3_column_int(st, 5)});
    }
    sqlite3_finalize(st);
    sqlite3_close(raw);
    return runs;
}

class GangKill : public ::testing::Test {
protected:
    GangKill() : disk_(rig_.path() / "records") {
        for (int i = 0; i < kBoards; ++i) boards_.push_back(rig_.board("board" + std::to_string(i)));
    }
    std::vector<std::string> gang_argv() {
        std::vector<std::string> argv{TORVEX_CLI, "gang", rig_.setup(), "--serial", "1000", "--db", rig_.db()};
        for (const std::string& b : boards_) argv.insert(argv.end(), {"--port", "sim:" + b});
        return argv;
    }
    ProcessOptions quiet() const {
        ProcessOptions options;
        options.directory = rig_.path();
        options.out_file = "/dev/null";
        options.err_file = rig_.file("gang-err.txt");
        return options;
    }
    int gang_to_end() { return run_process(gang_argv(), 120'000, quiet()).status; }

    // What must hold however the last run ended.
    void check(const std::string& round) {
        SCOPED_TRACE(round);
        const std::vector<RunRow> runs = read_runs(rig_.db());
        std::map<std::int64_t, std::set<std::string>> ports_of_serial;
        std::map<std::string, const RunRow*> last_of_port;
        for (const RunRow& run : runs) {
            if (run.status == "started") {
                EXPECT_FALSE(run.ended) << "run " << run.id;
                EXPECT_EQ(run.rows, 0) << "run " << run.id << ": a start record with rows";
            } else {
                EXPECT_TRUE(run.ended) << "run " << run.id;
                EXPECT_EQ(run.rows, 2) << "run " << run.id << ": an outcome without its rows";
            }
            if (run.serial) ports_of_serial[*run.serial].insert(run.port);
            last_of_port[run.port] = &run;
        }
        for (const auto& [serial, ports] : ports_of_serial)
            EXPECT_EQ(ports.size(), 1u) << "serial " << serial << " given to " << ports.size() << " boards";
        std::set<std::int64_t> in_devices;
        for (const std::string& board : boards_) {
            const auto carried = production::serial_in_ues(ProductionRig::board_ues(board));
            if (carried) {
                EXPECT_TRUE(in_devices.insert(*carried).second) << "serial " << *carried << " in two boards";
                EXPECT_TRUE(ports_of_serial.count(*carried)) << board << " holds " << *carried << ", never given";
            }
            const auto last = last_of_port.find("sim:" + board);
            if (last != last_of_port.end() && last->second->status == "pass") {
                EXPECT_TRUE(rig_.board_holds(board, *last->second->serial))
                    << board << " recorded PASS (run " << last->second->id << ") does not hold it";
            }
        }
    }

    void set_power_loss(const std::string& board, std::optional<std::uint64_t> after) {
        ProductionRig::change_board(board, [after](sim::BoardDescription& description) {
            description.power_lost_after_clock = after;
            description.power = true;
        });
    }

    ProductionRig rig_;
    RecordsDisk disk_;
    std::vector<std::string> boards_;
};

TEST_F(GangKill, NoNumberTwiceNoHalfRecordNoFalsePass) {
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(gang_to_end(), 0) << read_whole(rig_.file("gang-err.txt"));
    const auto whole_us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    check("first gang");
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", a whole gang " + std::to_string(whole_us) + " us");

    std::uniform_int_distribution<long> moment(0, whole_us + whole_us / 10);
    for (int k = 0; k < kKills; ++k) {
        Process gang(gang_argv(), quiet());
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        gang.stop(SIGKILL, 10'000);
        check("kill " + std::to_string(k));
    }

    // Each board has some 40000 rising clock edges in a run: power goes anywhere in it.
    std::uniform_int_distribution<std::uint64_t> clock(1, 40'000);
    std::uniform_int_distribution<int> which(0, kBoards - 1);
    for (int k = 0; k < kPowerRounds; ++k) {
        const std::string& board = boards_[static_cast<std::size_t>(which(random))];
        set_power_loss(board, clock(random));
        gang_to_end();
        set_power_loss(board, std::nullopt);
        check("power lost " + std::to_string(k));
    }

    if (disk_.mounted()) {
        // A run writes a few 4 KiB pages to the WAL at its start and at its end: room for none to a few runs.
        // The first round leaves no room at all, so that at least one gang meets a disk that is full.
        std::uniform_int_distribution<std::size_t> room(0, 192 * 1024);
        int refused = 0;
        for (int k = 0; k < kFullDiskRounds; ++k) {
            disk_.fill_leaving(k == 0 ? 0 : room(random));
            refused += gang_to_end() != 0 ? 1 : 0;
            disk_.empty();
            check("disk full " + std::to_string(k));
        }
        std::cout << refused << " of " << kFullDiskRounds << " gangs on a full disk failed\n";
        EXPECT_GT(refused, 0) << "the disk was never full enough to matter";
    } else {
        std::cout << "note: no memory disk could be mounted for the database (not root): the full-disk rounds "
                     "did not run\n";
    }

    ASSERT_EQ(gang_to_end(), 0) << read_whole(rig_.file("gang-err.txt"));
    check("last gang");
    std::map<std::string, int> by_status;
    for (const RunRow& run : read_runs(rig_.db())) ++by_status[run.status];
    std::cout << "runs recorded: " << by_status["pass"] << " pass, " << by_status["fail"] << " fail, "
              << by_status["started"] << " without an outcome (stopped hard)\n";
    // The rounds did what they are for: some runs were cut off, some failed.
    EXPECT_GT(by_status["started"], 0);
    EXPECT_GT(by_status["fail"], 0);
    for (const std::string& board : boards_)
        EXPECT_TRUE(production::serial_in_ues(ProductionRig::board_ues(board))) << board;
}

}  // namespace
}  // namespace torvex::test
