// The ISP state machine of a chain driven by hand: the ID in idle, the instruction register in shift,
// flow-through, the moves between states, and the registers a zanKMR part selects in execute.
#include <gtest/gtest.h>

#include "boards.h"
#include "isp_steps.h"
#include "wire.h"

namespace torvex::sim::testing {
namespace {

TEST(IspChainTest, IdleShiftsEachIdLeastSignificantBitFirstFromTheSdoEnd) {
    auto board = board_of({"4210", "5110", "WXS07"});  // codes 1, 21, 112
    Wire wire(*board);
    wire.to_idle();
    std::vector<std::uint8_t> seen = wire.exchange(std::vector<std::uint8_t>(32, 0));
    const std::vector<std::uint8_t> expected = {
        0, 0, 0, 0, 1, 1, 1, 0,  // 112, position 3 (the SDO end)
        1, 0, 1, 0, 1, 0, 0, 0,  // 21
        1, 0, 0, 0, 0, 0, 0, 0,  // 1, position 1
        0, 0, 0, 0, 0, 0, 0, 0,  // what SDI gave
    };
    EXPECT_EQ(seen, expected);
    // Ones pushed in take the ID registers' 24 cells to come through.
    std::vector<std::uint8_t> ones = wire.exchange(std::vector<std::uint8_t>(32, 1));
    for (std::size_t i = 0; i < ones.size(); ++i) EXPECT_EQ(ones[i], i < 24 ? 0 : 1) << i;
}

TEST(IspChainTest, ThreeNextStateClocksGoIdleShiftExecuteShift) {
    auto board = board_of({"4210", "26M08"});
    Wire wire(*board);
    wire.to_idle();
    const char* expected[] = {"shift", "execute", "shift"};
    for (const char* state : expected) {
        wire.next_state();
        for (int p = 1; p <= 2; ++p) EXPECT_EQ(board->device_state(p), state);
    }
}

TEST(IspChainTest, SevenModeHighSdiLowClocksReachIdleFromEveryState) {
    // From each state (reached by 0 to 2 next-state clocks from idle) and with an action under way.
    for (int steps = 0; steps <= 3; ++steps) {
        auto board = board_of({"4210", "WXS07"});
        Wire wire(*board);
        IspSteps isp(wire, 2);
        isp.start();
        isp.execute(kProgramEven);
        wire.clock(false, false);  // the action has started
        wire.to_idle();
        for (int s = 0; s < steps; ++s) wire.next_state();
        wire.to_idle();
        EXPECT_EQ(board->device_state(1), "idle");
        EXPECT_EQ(board->device_state(2), "idle");
        EXPECT_EQ(wire.read_bits(8), 112u);
        EXPECT_TRUE(board->events().empty());  // the abandoned program never committed
    }
}

TEST(IspChainTest, TheInstructionRegisterShiftsFiveCellsPerDevice) {
    auto board = board_of({"4210", "5110"});
    Wire wire(*board);
    IspSteps isp(wire, 2);
    isp.start();
    // Ten ones in, then zeros: the ones come out after exactly ten clocks.
    wire.shift_bits(0x3FF, 10);
    std::vector<std::uint8_t> seen = wire.exchange(std::vector<std::uint8_t>(12, 0));
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i < 10 ? 1 : 0) << i;
}

TEST(IspChainTest, FlowThroughAddsNoBitsToADataShift) {
    auto board = board_of({"4210", "5110", "4220"});  // position 2: 40-cell data register
    Wire wire(*board);
    IspSteps isp(wire, 3);
    isp.start();
    isp.execute(kDataShift, 2);
    const std::vector<std::uint8_t> in = pattern(40, 7);
    wire.exchange(in);
    // Exactly the register's 40 cells lie between SDI and SDO.
    EXPECT_EQ(wire.exchange(std::vector<std::uint8_t>(40, 0)), in);

    // With every device in flow-through SDO follows SDI at once.
    isp.start();
    for (int p = 3; p >= 1; --p) wire.shift_bits(kFlowThru, 5);
    wire.next_state();
    for (std::uint8_t level : {1, 0, 1}) {
        wire.put(level);
        EXPECT_EQ(wire.sdo(), level == 1);
    }
}

TEST(IspChainTest, SelectingARegisterKeepsItsContents) {
    auto board = board_of({"5110"});
    Wire wire(*board);
    IspSteps isp(wire, 1);
    isp.start();
    isp.execute(kDataShift);
    const std::vector<std::uint8_t> in = pattern(40, 3);
    isp.move(in);
    isp.execute(kAddress);  // something else in between
    isp.move(one_hot(102, 4));
    isp.execute(kDataShift);
    EXPECT_EQ(isp.move(std::vector<std::uint8_t>(40, 1)), in);
}

TEST(IspChainTest, AnActionShowsSdoHighAndShiftsNothing) {
    auto board = board_of({"4210"});
    Wire wire(*board);
    IspSteps isp(wire, 1);
    isp.start();
    isp.execute(kDataShift);
    isp.move(std::vector<std::uint8_t>(80, 0));
    isp.execute(kVerifyUes);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(wire.sdo());
        wire.clock(false, false);
    }
}

}  // namespace
}  // namespace torvex::sim::testing
