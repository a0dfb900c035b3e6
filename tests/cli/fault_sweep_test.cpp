// Sweeps of faults over torvex-cli op: power lost after N clocks for N over the whole operation, SDO stuck
// at either level, a dead device at every position of a chain, a weak fuse in every row of a zanKMR part.
// Each run is held to one rule: exit 0 only where the device really holds, matches, has the printed sum or
// equals the file; every other run exits 1 and says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "cli/device_position.h"
#include "engine/device/device_operations.h"
#include "tests/cli/fault_rig.h"
#include "tests/support/process.h"

namespace torvex::test {
namespace {

constexpr const char* kPowerText = "\tThe board power is off.\n\tThe board lost its power during the operation.\n";

struct Family {
    const char* model;
    int row;
};
constexpr Family kFamilies[] = {{"zanKMR4210", 1}, {"zanTRV26M08", 17}, {"zanWXS07", 18}};

// Clock edges of one torvex-cli op on `board` without faults: the scan, the operation, the release.
std::uint64_t clocks_of(const FaultRig& rig, SweepOp op, int position) {
    const sim::BoardDescription& board = rig.base();
    sim::SimulatedBoard sim_board(board);
    Engine engine(sim_board, sim_board);
    install_device_operations(engine);
    EXPECT_EQ(cli::scan_for_position(engine, position), result::kOk);
    const EngineOp ops[] = {EngineOp::program_and_verify, EngineOp::verify, EngineOp::checksum,
                            EngineOp::read_and_save};
    const std::string file = rig.file_for(op);
    engine.run_operation(static_cast<std::int16_t>(position), ops[static_cast<int>(op)], file);
    engine.run_operation(0, EngineOp::release);
    return sim_board.clocks();
}

// At least 40 clock counts from 1 to past `length` (torvex-cli's own steps around the operation, such as
// Read & Save's security test first, add a little): the first few, an even spread, the last few.
std::vector<std::uint64_t> sweep_points(std::uint64_t length) {
    std::set<std::uint64_t> n;
    for (std::uint64_t k = 1; k <= 6; ++k) n.insert(k);
    const std::uint64_t end = length + length / 16 + 8;
    constexpr std::uint64_t kSpread = 40;
    for (std::uint64_t k = 1; k <= kSpread; ++k) n.insert(std::max<std::uint64_t>(1, end * k / kSpread));
    for (std::uint64_t k = length > 8 ? length - 8 : 1; k <= length + 8; ++k) n.insert(k);
    return {n.begin(), n.end()};
}

// Each family and operation its own case, so that the sweeps run side by side.
struct PowerCase {
    Family family;
    SweepOp op;
};

std::vector<PowerCase> power_cases() {
    std::vector<PowerCase> cases;
    for (const Family& family : kFamilies)
        for (SweepOp op : kSweepOps) cases.push_back({family, op});
    return cases;
}

class PowerLostSweep : public ::testing::TestWithParam<PowerCase> {};

TEST_P(PowerLostSweep, PowerLostAfterAnyClockIsNeverASuccessThatDidNotHappen) {
    const auto [family, op] = GetParam();
    FaultRig rig({family.row}, 1);
    // Without the fault every operation does its work and says so.
    const OpOutcome clean = rig.run(op, rig.base());
    ASSERT_EQ(clean.status, cli::kExitOk) << family.model << " " << op_word(op) << "\n" << clean.out;
    ASSERT_EQ(rig.wrong_success(op, clean), "") << family.model << " " << op_word(op);

    const std::uint64_t length = clocks_of(rig, op, 1);
    int failed = 0;
    for (std::uint64_t n : sweep_points(length)) {
        sim::BoardDescription board = rig.base();
        board.power_lost_after_clock = n;
        const OpOutcome o = rig.run(op, board);
        const std::string where = std::string(family.model) + " " + op_word(op) + ", power lost after clock " +
                                  std::to_string(n) + " of " + std::to_string(length);
        rig.expect_honest(op, o, {kPowerText}, where);
        if (o.status != cli::kExitOk) ++failed;
    }
    // Power lost within the operation's own clocks must have failed nearly every run.
    EXPECT_GE(failed, 40) << family.model << " " << op_word(op);
}

INSTANTIATE_TEST_SUITE_P(EveryFamilyAndOperation, PowerLostSweep, ::testing::ValuesIn(power_cases()),
                         [](const ::testing::TestParamInfo<PowerCase>& info) {
                             return std::string(info.param.family.model) + "_" + op_word(info.param.op);
                         });

// SDO stuck at either level: nothing can be found on the board, and the line is named as the cause.
TEST(FaultSweep, SdoStuckAtEitherLevelFailsEveryOperationAndSaysSo) {
    for (const Family& family : kFamilies) {
        FaultRig rig({family.row}, 1);
        for (int level : {0, 1}) {
            sim::BoardDescription board = rig.base();
            board.sdo_stuck = level;
            const std::string said = "\tSDO stays at " + std::to_string(level) + " from the first device on";
            for (SweepOp op : kSweepOps) {
                const OpOutcome o = rig.run(op, board);
                const std::string where =
                    std::string(family.model) + " " + op_word(op) + ", SDO stuck at " + std::to_string(level);
                EXPECT_EQ(o.status, cli::kExitFailed) << where << "\n" << o.out;
                rig.expect_honest(op, o, {said}, where);
            }
        }
    }
}

// A dead device at every position of a four-device chain, each operation on every position: the chain
// cannot be scanned, so nothing passes for done; the scan's failure is said.
TEST(FaultSweep, DeadDeviceAnywhereInTheChainIsNeverASuccess) {
    const std::vector<int> chain = {1, 12, 17, 18};  // zanKMR4210, zanKMR5110, zanTRV26M08, zanWXS07
    const std::vector<std::string> scan_failures = {"\tThe zanKMR device is not found.\n",
                                                    "\tDevice is unrecognizable.\n",
                                                    "\tInternal error: There are too many chips in the daisy chain.\n"};
    for (int target = 1; target <= 4; ++target) {
        FaultRig rig(chain, target);
        for (int dead = 1; dead <= 4; ++dead) {
            sim::BoardDescription board = rig.base();
            board.devices[static_cast<std::size_t>(dead - 1)].no_answer = true;
            for (SweepOp op : kSweepOps) {
                const OpOutcome o = rig.run(op, board);
                const std::string where = std::string(op_word(op)) + " at position " + std::to_string(target) +
                                          ", dead device at " + std::to_string(dead);
                EXPECT_EQ(o.status, cli::kExitFailed) << where << "\n" << o.out;
                rig.expect_honest(op, o, scan_failures, where);
            }
        }
    }
}

// A weak fuse (right at the low read level, wrong at the high one) in every array row of a zanKMR part:
// program and verify, which read both levels, fail and name the row; checksum and readback read the low
// level and give the device's own map.
class WeakFuseRowSweep : public ::testing::TestWithParam<SweepOp> {};

TEST_P(WeakFuseRowSweep, WeakFuseInAnyRowFailsTheVerifyThatReadsTheHighLevel) {
    const SweepOp op = GetParam();
    FaultRig rig({1}, 1);
    const DeviceEntry& device = device_row(1);
    const std::uint32_t per_row = 2u * device.row_bits;
    for (std::uint32_t row = 1; row <= device.rows; ++row) {
        const std::uint32_t fuse = (row - 1) * per_row + (row * 37) % per_row;
        sim::BoardDescription board = rig.base();
        board.devices[0].weak_fuses = {fuse};
        const OpOutcome o = rig.run(op, board);
        const std::string where =
            std::string(op_word(op)) + ", weak fuse " + std::to_string(fuse) + " in row " + std::to_string(row);
        if (op == SweepOp::program || op == SweepOp::verify) {
            EXPECT_EQ(o.status, cli::kExitFailed) << where << "\n" << o.out;
            const std::string said = "\tUnsuccessful program verification.\n\tThe first difference: array row " +
                                     std::to_string(row) + ", fuse " + std::to_string(fuse) + ".\n";
            rig.expect_honest(op, o, {said}, where);
        } else {
            EXPECT_EQ(o.status, cli::kExitOk) << where << "\n" << o.out;
            EXPECT_EQ(rig.wrong_success(op, o), "") << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, WeakFuseRowSweep, ::testing::ValuesIn(kSweepOps),
                         [](const ::testing::TestParamInfo<SweepOp>& info) {
                             return std::string(op_word(info.param));
                         });

// The same rule through real torvex-cli processes: the exit status a script sees.
TEST(FaultSweep, TorvexCliProcessesExitAsTheWorkWent) {
    FaultRig rig({1}, 1);
    TempDir dir;
    const std::string output = dir.file("out.txt");
    const auto exit_status = [&](const sim::BoardDescription& board, SweepOp op, OpOutcome& o) {
        std::vector<std::string> argv{TORVEX_CLI, "--port", "sim:" + rig.write_board(board), "op"};
        for (const std::string& a : rig.op_args(op)) argv.push_back(a);
        o.status = run_process(argv, 120000, {.out_file = output, .err_file = "/dev/null"}).status;
        o.out = read_whole(output);
        rig.collect(o);
        return o.status;
    };
    for (SweepOp op : kSweepOps) {
        OpOutcome clean;
        EXPECT_EQ(exit_status(rig.base(), op, clean), 0) << op_word(op);
        for (std::uint64_t n : {1u, 500u, 5000u, 30000u}) {
            sim::BoardDescription board = rig.base();
            board.power_lost_after_clock = n;
            OpOutcome o;
            const int status = exit_status(board, op, o);
            if (status == 0)
                EXPECT_EQ(rig.wrong_success(op, o), "") << op_word(op) << " power lost after clock " << n;
            else
                EXPECT_EQ(status, 1) << op_word(op) << " power lost after clock " << n;
        }
        sim::BoardDescription stuck = rig.base();
        stuck.sdo_stuck = 0;
        OpOutcome o;
        EXPECT_EQ(exit_status(stuck, op, o), 1) << op_word(op) << " SDO stuck at 0";
    }
}

// svf play under the same faults: the cable absent or stuck, the power off or lost after any clock of the
// play, SDO stuck. An erase compares nothing after its chain check, so only the board itself shows whether
// the work happened: exit 0 only where every device holds what the file puts there (its map, or erased).
class SvfPlaySweep {
public:
    SvfPlaySweep() {
        const std::vector<int> rows = {1, 12};  // zanKMR4210, zanKMR5110
        erased_ = board_of_rows(rows, true);
        std::string program, erase;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const DeviceEntry& d = device_row(rows[i]);
            maps_.push_back(random_fuse_map(d, 31 + i));
            const std::string file = dir_.file("map" + std::to_string(i) + ".jed");
            write_fuse_file(file, d, maps_.back(), false, 0);
            program += std::string(d.model_name.substr(6)) + "  PV    " + file + " \r\n";
            erase += std::string(d.model_name.substr(6)) + "  E     \r\n";
        }
        programmed_ = erased_;
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (std::uint32_t n = 0; n < jedec_fuse_count(device_row(rows[i])); ++n)
                programmed_.devices[i].fuses[n] = maps_[i].get(n) ? 1 : 0;
        for (const auto& [name, setup] : {std::pair{"program", program}, std::pair{"erase", erase}}) {
            std::ofstream(dir_.file(std::string(name) + ".dld"), std::ios::binary) << setup;
            EXPECT_EQ(cli({"svf", "export", dir_.file(std::string(name) + ".dld"), "-o", svf(name)}).status, 0);
        }
    }
    std::string svf(const std::string& name) const { return dir_.file(name + ".svf"); }
    const sim::BoardDescription& erased() const { return erased_; }
    const sim::BoardDescription& programmed() const { return programmed_; }

    OpOutcome play(const std::string& name, const sim::BoardDescription& board) {
        const std::string path = dir_.file("b.board");
        EXPECT_TRUE(sim::save_board_file(sim::SimulatedBoard(board), path).has_value());
        OpOutcome o = cli({"--port", "sim:" + path, "svf", "play", svf(name)});
        auto loaded = sim::load_board_file(path);
        EXPECT_TRUE(loaded.has_value());
        if (loaded) o.board = (*loaded)->description();
        return o;
    }

    // Whether an exit status of 0 was earned: the program file leaves the maps, the erase file erased parts.
    std::string wrong_success(const std::string& name, const OpOutcome& o) const {
        for (std::size_t i = 0; i < maps_.size(); ++i) {
            const sim::DeviceDescription& now = o.board.devices[i];
            const std::uint32_t fuses = jedec_fuse_count(device_row(now.table_row));
            const bool holds = name == "program" ? image_equals(now, maps_[i], fuses)
                                                 : std::all_of(now.fuses.begin(), now.fuses.begin() + fuses,
                                                               [](std::uint8_t f) { return f == 1; });
            if (!holds) return "exit 0, but device " + std::to_string(i + 1) + " does not hold what the file puts";
        }
        return "";
    }

private:
    OpOutcome cli(std::vector<std::string> args) {
        std::ostringstream out, err;
        cli::CliContext context{
            .options = {}, .out = out, .err = err, .out_is_terminal = false, .executable = {}, .port_environment = {}};
        OpOutcome o;
        o.status = cli::run_cli(args, context);
        o.out = out.str() + err.str();
        return o;
    }

    TempDir dir_{"torvex-svf-sweep", memory_temp_parent()};
    std::vector<FuseBuffer> maps_;
    sim::BoardDescription erased_, programmed_;
};

// Each file and each half of the faults its own case, so that they run side by side: the faults that hold
// for the whole play (the cable, the power, SDO), and the power lost after any clock of it.
struct SvfPlayCase {
    const char* file;  // "program" or "erase"
    bool power_lost_sweep;
};

class SvfPlayFaults : public ::testing::TestWithParam<SvfPlayCase> {};

TEST_P(SvfPlayFaults, SvfPlayIsNeverASuccessThatDidNotHappen) {
    const std::string name = GetParam().file;
    SvfPlaySweep sweep;
    const sim::BoardDescription& start = name == "program" ? sweep.erased() : sweep.programmed();
    const OpOutcome clean = sweep.play(name, start);
    ASSERT_EQ(clean.status, cli::kExitOk) << name << "\n" << clean.out;
    ASSERT_EQ(sweep.wrong_success(name, clean), "") << name;
    const std::size_t counted = clean.out.find(" TCK cycles");
    ASSERT_NE(counted, std::string::npos) << clean.out;
    const std::uint64_t length = std::stoull(clean.out.substr(clean.out.rfind(' ', counted - 1) + 1));

    if (!GetParam().power_lost_sweep) {
        const auto expect_failed = [&](const sim::BoardDescription& board, const std::string& said,
                                       const std::string& where) {
            const OpOutcome o = sweep.play(name, board);
            EXPECT_EQ(o.status, cli::kExitFailed) << where << "\n" << o.out;
            EXPECT_NE(o.out.find(said), std::string::npos) << where << "\n" << o.out;
        };
        for (const sim::CableSense cable :
             {sim::CableSense::absent, sim::CableSense::stuck_low, sim::CableSense::stuck_high}) {
            sim::BoardDescription board = start;
            board.cable = cable;
            expect_failed(board, "\tDownload cable is not detected",
                          name + ", cable " + std::to_string(static_cast<int>(cable)));
        }
        sim::BoardDescription off = start;
        off.power = false;
        expect_failed(off, "\tThe board power is off.", name + ", power off");
        for (int level : {0, 1}) {
            sim::BoardDescription stuck = start;
            stuck.sdo_stuck = level;
            expect_failed(stuck, "TDO mismatch", name + ", SDO stuck at " + std::to_string(level));
        }
        return;
    }
    int failed = 0;
    for (std::uint64_t n : sweep_points(length)) {
        sim::BoardDescription board = start;
        board.power_lost_after_clock = n;
        const OpOutcome o = sweep.play(name, board);
        const std::string where =
            name + ", power lost after clock " + std::to_string(n) + " of " + std::to_string(length);
        if (o.status == cli::kExitOk) {
            EXPECT_EQ(sweep.wrong_success(name, o), "") << where << "\n" << o.out;
            continue;
        }
        ++failed;
        EXPECT_EQ(o.status, cli::kExitFailed) << where << "\n" << o.out;
        EXPECT_NE(o.out.find(kPowerText), std::string::npos) << where << "\n" << o.out;
    }
    EXPECT_GE(failed, 40) << name;
}

INSTANTIATE_TEST_SUITE_P(EveryFile, SvfPlayFaults,
                         ::testing::Values(SvfPlayCase{"program", false}, SvfPlayCase{"program", true},
                                           SvfPlayCase{"erase", false}, SvfPlayCase{"erase", true}),
                         [](const ::testing::TestParamInfo<SvfPlayCase>& info) {
                             return std::string(info.param.file) +
                                    (info.param.power_lost_sweep ? "_power_lost_after_any_clock" : "_lasting_faults");
                         });

}  // namespace
}  // namespace torvex::test
