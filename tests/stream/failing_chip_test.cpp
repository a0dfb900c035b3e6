// Failing chips: which chips the search names after a failed play, the "and more" ending, a board that
// loses its power during the play, and a blank-check failure that no single chip can be named for.
#include <gtest/gtest.h>

#include "tests/stream/stream_rig.h"

namespace torvex::stream::test {
namespace {

// Plays turbo streams on simulated boards that carry a fault or do not match the stream, and
// checks the result code, the failing step and the text naming the failing chips. A test describes
// the board, hands it to StreamBoard, builds the stream from a working file with stream_build,
// then calls stream_run or stream_verify through run. The build must come first, because the play
// works on the stream that holder keeps. The failing step tells which phase found the fault:
// header, blank check or row groups.
constexpr int kKmr4210 = 1;
constexpr int kChips = 7;
// Address 1, even half: the blank check reads it in its last group, which the search can replay.
constexpr std::uint32_t kFuseOfLastGroup = 0;
// Address 96, even half: read in the first blank-check group, which selects no data register first.
constexpr std::uint32_t kFuseOfFirstGroup = 2 * 95 * 80;

// The seeds run from 10 to 16, one for each chip. Tests on a shorter board cut the list with
// resize, so that rows and chips agree in number.
std::vector<RowSpec> program_rows() {
    std::vector<RowSpec> rows;
    for (int k = 0; k < kChips; ++k) rows.push_back({"4210", "PV", static_cast<std::uint64_t>(10 + k)});
    return rows;
}

// Positions count from 1, as in the expected texts, so position 5 marks devices[4]. Position 0, or
// one above kChips, would index outside the board.
sim::BoardDescription chain_with_weak(const std::vector<int>& weak_positions, std::uint32_t fuse) {
    sim::BoardDescription board = torvex::test::board_of_rows(std::vector<int>(kChips, kKmr4210), false);
    for (int p : weak_positions) board.devices[static_cast<std::size_t>(p - 1)].weak_fuses.push_back(fuse);
    return board;
}

// The base starts with no chips; its board, outputs and holder are then replaced. As a member of
// the derived struct, engine_here is destroyed before the base's board it was built on.
struct StreamBoard : StreamRig {
    explicit StreamBoard(sim::BoardDescription description) : StreamRig({}, false) {
        board = std::make_unique<sim::SimulatedBoard>(std::move(description));
        rebuild_engine();
    }
    // The rig's engine works on the board given above.
    void rebuild_engine() {
        engine_here = std::make_unique<Engine>(*board, *board);
        outputs = install_device_operations(*engine_here);
        holder = install_stream_operations(*engine_here);
        engine_here->select_lpt_port(1);
    }
    // Stream operations pass 0 where the one-chip operations below pass a chip position. The
    // string_view points into the parameter file, which lives until dl_win_down has returned.
    EngineResult run(EngineOp op, std::optional<std::string> file = std::nullopt) {
        return engine_here->dl_win_down(kStatus, kData, 0, static_cast<int>(op),
                                        file ? std::optional<std::string_view>(*file) : std::nullopt);
    }
    std::unique_ptr<Engine> engine_here;
};

struct WeakCase {
    const char* name;
    std::vector<int> weak;
    const char* text;
};

// The text lists at most five positions: five failing chips fill it without an ending, while six
// (1,2,3,4,6,7) stop after the 6 and get "and more".
const WeakCase kWeak[] = {
    {"chips_2_and_5", {2, 5}, "Chip(s) #2,5"},
    {"five_chips", {1, 2, 3, 4, 5}, "Chip(s) #1,2,3,4,5"},
    {"six_chips", {1, 2, 3, 4, 6, 7}, "Chip(s) #1,2,3,4,6 and more"},
    {"last_chip", {7}, "Chip(s) #7"},
};

class WeakChipTest : public ::testing::TestWithParam<WeakCase> {};

TEST_P(WeakChipTest, RunNamesTheFailingChips) {
    StreamBoard rig(chain_with_weak(GetParam().weak, kFuseOfLastGroup));
    ASSERT_EQ(rig.run(EngineOp::stream_build, rig.working_file(program_rows())), result::kOk) << rig.holder->problem;
    EXPECT_EQ(rig.run(EngineOp::stream_run), result::kVerifyFailed);
    EXPECT_EQ(rig.engine_here->context().failing_chip_text, GetParam().text);
    // A weak fuse could also show up later, in the row groups; a step below blank_check_end rules
    // that out.
    EXPECT_LT(rig.holder->failing_step, rig.holder->stream()->summary.blank_check_end) << "found by the blank check";
}

INSTANTIATE_TEST_SUITE_P(Chains, WeakChipTest, ::testing::ValuesIn(kWeak),
                         [](const auto& info) { return std::string(info.param.name); });

struct VerifyCase {
    const char* name;
    std::vector<std::string> models;
    bool jtag;
};

const VerifyCase kVerify[] = {
    {"isp", {"4210", "4210", "4210", "4210", "4210", "4210", "4210"}, false},
    {"jtag_bypass", {"4210", "5110QN", "4210", "5120", "4210", "4210"}, true},
};

class VerifyChipTest : public ::testing::TestWithParam<VerifyCase> {};

TEST_P(VerifyChipTest, NamesTheChipsThatHoldOtherFuses) {
    std::vector<int> rows;
    std::vector<RowSpec> specs;
    for (const std::string& m : GetParam().models) {
        rows.push_back(*find_build_device(m));
        // The size is read before the push, so the first row gets seed 10, the second 11 and so
        // on.
        specs.push_back({m, "PV", 10 + specs.size()});
    }
    StreamBoard rig(torvex::test::board_of_rows(rows, GetParam().jtag));
    ASSERT_EQ(rig.run(EngineOp::stream_build, rig.working_file(specs)), result::kOk);
    ASSERT_EQ(rig.run(EngineOp::stream_run), result::kOk);
    // This clean verify is the baseline: the failure further down can then come only from the two
    // chips programmed in between.
    ASSERT_EQ(rig.run(EngineOp::stream_verify), result::kOk);
    // Chips 2 and 5 reprogrammed one by one from other maps: the stream's verify finds exactly them.
    std::vector<RowSpec> other = specs;
    // Indexes 1 and 4 are chips 2 and 5. Seeds 90 and 91 lie outside the range used above, which
    // starts at 10 and has at most seven rows.
    other[1].seed = 90;
    other[4].seed = 91;
    // Called for its side effect: rig.files then names the files with the new maps. The stream is
    // not rebuilt, so it still expects the old ones.
    rig.working_file(other);
    for (int p : {2, 5}) {
        ASSERT_EQ(rig.engine_here->get_daisychain_elements(), result::kOk);
        ASSERT_EQ(rig.engine_here->dl_win_down(kStatus, kData, static_cast<std::int16_t>(p),
                                               static_cast<int>(EngineOp::program_and_verify),
                                               rig.files[static_cast<std::size_t>(p - 1)]),
                  result::kOk);
    }
    EXPECT_EQ(rig.run(EngineOp::stream_verify), result::kVerifyFailed);
    EXPECT_EQ(rig.engine_here->context().failing_chip_text, "Chip(s) #2,5");
    EXPECT_GE(rig.holder->failing_step, rig.holder->stream()->summary.blank_check_end) << "found in the row groups";
}

INSTANTIATE_TEST_SUITE_P(Chains, VerifyChipTest, ::testing::ValuesIn(kVerify),
                         [](const auto& info) { return std::string(info.param.name); });

// A chip whose odd half of one row differs from the stream: the difference shows where that half is read
// back, on the next group's first data shift. The search names the chip only because it replays the
// group before as well (that group verified the odd half).
TEST(FailingChips, DifferenceInAnOddHalfIsNamed) {
    StreamBoard rig(torvex::test::board_of_rows(std::vector<int>(3, kKmr4210), false));
    std::vector<RowSpec> rows = program_rows();
    rows.resize(3);
    // With V in each row the stream is verify-only, so the play cannot program the changed fuse
    // back before comparing it.
    for (RowSpec& r : rows) r.token = "V";
    rig.working_file(rows);
    const DeviceEntry& device = device_row(kKmr4210);
    // Half-row 21 (address 11, odd half) of chip 2 flipped in one column.
    FuseBuffer other = rig.maps[1];
    // Half-rows count from 0, two to an address: 2 * (11 - 1) + 1 = 21. The fuse is 21 * 80 + 7 =
    // 1687.
    const std::uint32_t fuse = 21 * 80 + 7;
    other.set(fuse, !other.get(fuse));
    const std::string other_file = rig.dir.file("odd_half.jed");
    torvex::test::write_fuse_file(other_file, device, other, true, 0);
    for (int p = 1; p <= 3; ++p) {
        ASSERT_EQ(rig.engine_here->get_daisychain_elements(), result::kOk);
        // Chip 2 gets the altered file; chips 1 and 3 get the maps the stream will expect.
        const std::string& file = p == 2 ? other_file : rig.files[static_cast<std::size_t>(p - 1)];
        ASSERT_EQ(rig.engine_here->dl_win_down(kStatus, kData, static_cast<std::int16_t>(p),
                                               static_cast<int>(EngineOp::program_and_verify), file),
                  result::kOk);
    }
    ASSERT_EQ(rig.run(EngineOp::stream_build, rig.working_file(rows)), result::kOk) << rig.holder->problem;
    EXPECT_EQ(rig.run(EngineOp::stream_verify), result::kVerifyFailed);
    // Type 3 is the even half's data shift, so the step points at the group after the one that
    // holds the difference.
    EXPECT_EQ(body_type(rig.holder->failing_step), 3) << "found by the next group's data shift";
    EXPECT_EQ(rig.engine_here->context().failing_chip_text, "Chip(s) #2");
}

TEST(FailingChips, FailureInTheFirstBlankCheckGroupNamesNoChip) {
    StreamBoard rig(chain_with_weak({3}, kFuseOfFirstGroup));
    ASSERT_EQ(rig.run(EngineOp::stream_build, rig.working_file(program_rows())), result::kOk);
    EXPECT_EQ(rig.run(EngineOp::stream_run), result::kVerifyFailed);
    EXPECT_EQ(rig.engine_here->context().failing_chip_text, "");
    // The header takes 9 steps and a group 12, so a step below 33 lies in group 0 or group 1,
    // where the last reads of group 0 come back.
    EXPECT_LT(rig.holder->failing_step, 9 + 2 * 12);
}

TEST(FailingChips, PowerLostDuringThePlayIsNoChipsFault) {
    sim::BoardDescription board = torvex::test::board_of_rows(std::vector<int>(3, kKmr4210), false);
    // The supply drops at a clock count, in the middle of the run, so the power result must win
    // over a mismatch blamed on chips.
    board.power_lost_after_clock = 40000;
    StreamBoard rig(std::move(board));
    std::vector<RowSpec> rows = program_rows();
    rows.resize(3);
    ASSERT_EQ(rig.run(EngineOp::stream_build, rig.working_file(rows)), result::kOk);
    EXPECT_EQ(rig.run(EngineOp::stream_run), result::kNoPower);
    EXPECT_EQ(rig.engine_here->context().failing_chip_text, "");
}

TEST(FailingChips, LongerChainThanTheStreamFailsTheIdentification) {
    StreamBoard rig(torvex::test::board_of_rows(std::vector<int>(3, kKmr4210), false));
    std::vector<RowSpec> rows = program_rows();
    rows.resize(2);
    ASSERT_EQ(rig.run(EngineOp::stream_build, rig.working_file(rows)), result::kOk);
    EXPECT_EQ(rig.run(EngineOp::stream_run), result::kUnrecognizedDevice);
    // For two rows step 0 holds 24 bits: two device codes and eight zeros. A third chip puts its
    // own code where the zeros are expected, so the play stops at once.
    EXPECT_EQ(rig.holder->failing_step, 0);
}

TEST(FailingChips, NonIspChipIsRefusedAtTheSignature) {
    sim::BoardDescription board = torvex::test::board_of_rows(std::vector<int>(2, kKmr4210), false);
    board.devices[1].non_isp = true;
    StreamBoard rig(std::move(board));
    std::vector<RowSpec> rows = program_rows();
    rows.resize(2);
    ASSERT_EQ(rig.run(EngineOp::stream_build, rig.working_file(rows)), result::kOk);
    EXPECT_EQ(rig.run(EngineOp::stream_run), result::kNotIspDevice);
    // Step 4 is still in the header, ahead of the erase instruction in step 8, so the chain is
    // refused before anything is erased.
    EXPECT_EQ(rig.holder->failing_step, 4);
}

}  // namespace
}  // namespace torvex::stream::test
