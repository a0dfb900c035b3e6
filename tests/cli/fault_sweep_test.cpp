// Sweeps of faults over torvex-cli op: power lost after N clocks for N over the whole operation, SDO stuck
// at either level, a dead device at every position of a chain, a weak fuse in every row of a zanKMR part.
// Each run is held to one rule: exit 0 only where the device really holds, matches, has the printed sum or
// equals the file; every other run exits 1 and says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "cli/device_position.h"
#include "engine/device/device_operations.h"
#include "tests/cli/fault_rig.h"

namespace torvex::test {
namespace {

constexpr const char* kPowerText = "The board power is off.";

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

TEST(FaultSweep, PowerLostAfterAnyClockIsNeverASuccessThatDidNotHappen) {
    for (const Family& family : kFamilies) {
        FaultRig rig({family.row}, 1);
        for (SweepOp op : kSweepOps) {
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
                rig.expect_honest(op, o, kPowerText, where);
                if (o.status != cli::kExitOk) ++failed;
            }
            // Power lost within the operation's own clocks must have failed nearly every run.
            EXPECT_GE(failed, 40) << family.model << " " << op_word(op);
        }
    }
}

}  // namespace
}  // namespace torvex::test
