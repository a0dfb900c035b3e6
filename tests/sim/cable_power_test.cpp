// The cable and the board power as the status register shows them, the ports without the board, ISPEN,
// virtual time and the faults that strike the cable, the power and SDO.
#include <gtest/gtest.h>

#include <set>

#include "boards.h"
#include "wire.h"

namespace torvex::sim::testing {
namespace {

// Drives a simulated board through its parallel-port registers and checks what comes back in the
// status byte: the cable sense bit, the power bit and SDO. Tests of a cable, power or SDO
// condition set it on the description before the board is built from it; the others take a plain
// board from board_of. Where the chain matters, a Wire clocks the same board, and to_idle comes
// first so that the device IDs are what shifts out.
constexpr std::uint8_t kSense = 0x20, kPower = 0x08, kSdo = 0x40;

struct SenseCase {
    CableSense cable;
    bool with_drive_high;  // status bit 5 with data bit 6 written 1
    bool with_drive_low;
};

class CableSenseTest : public ::testing::TestWithParam<SenseCase> {};

TEST_P(CableSenseTest, StatusBit5AnswersDataBit6AsTheCableIsWired) {
    BoardDescription description = chain_of({"4210"});
    description.cable = GetParam().cable;
    SimulatedBoard board(description);
    // Both levels of data bit 6 are tried because one reading cannot tell the wirings apart: with
    // a 1 written, looped and stuck_high both set bit 5, and only the 0 written next separates
    // them.
    board.write(kData, 0x40);
    EXPECT_EQ((board.read(kStatus) & kSense) != 0, GetParam().with_drive_high);
    board.write(kData, 0x00);
    EXPECT_EQ((board.read(kStatus) & kSense) != 0, GetParam().with_drive_low);
}

INSTANTIATE_TEST_SUITE_P(Wiring, CableSenseTest,
                         ::testing::Values(SenseCase{CableSense::looped, true, false},
                                           SenseCase{CableSense::inverted, false, true},
                                           SenseCase{CableSense::stuck_low, false, false},
                                           SenseCase{CableSense::stuck_high, true, true}));

TEST(CableTest, OnlyThePortTheBoardIsPluggedIntoAnswers) {
    BoardDescription description = chain_of({"4210"});
    description.lpt = 2;
    SimulatedBoard board(description);
    struct Port {
        std::uint16_t data, status;
        bool plugged;
    };
    for (const Port& port : {Port{0x378, 0x379, false}, Port{0x278, 0x279, true}, Port{0x3BC, 0x3BD, false}}) {
        board.write(port.data, 0x40);
        const std::uint8_t a = board.read(port.status);
        board.write(port.data, 0x00);
        const std::uint8_t b = board.read(port.status);
        EXPECT_EQ(((a ^ b) & kSense) != 0, port.plugged) << std::hex << port.status;
        if (port.plugged) {
            EXPECT_NE(b & kPower, 0);
        }
    }
}

TEST(CableTest, AbsentCableLooksLikeAnEmptyPort) {
    BoardDescription description = chain_of({"4210"});
    description.cable = CableSense::absent;
    SimulatedBoard board(description);
    // Driving bit 6 both ways must leave the whole status byte unchanged, not just the sense bit.
    board.write(kData, 0x40);
    const std::uint8_t a = board.read(kStatus);
    board.write(kData, 0x00);
    EXPECT_EQ(a, board.read(kStatus));
    EXPECT_EQ(a, board.read(0x279));  // the same pattern as a port with nothing on it
}

struct FloatCase {
    FloatLevel level;
    // A set and not a sequence, because noise has no order to expect: it only has to show both
    // levels at some point.
    std::set<bool> levels_seen;
};

class NoPowerTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(NoPowerTest, WithoutPowerTheDevicesAreSilentAndSdoFloats) {
    BoardDescription description = chain_of({"4210"});
    description.power = false;
    description.sdo_float = GetParam().level;
    SimulatedBoard board(description);
    Wire wire(board);
    EXPECT_EQ(board.read(kStatus) & kPower, 0);
    wire.to_idle();
    std::set<bool> seen;
    // A powered zanKMR4210 would shift out its ID, a 1 and then zeros, and so show both levels.
    // Seeing a single level over 64 clocks in the low and high cases therefore means that the
    // device drives nothing.
    for (int i = 0; i < 64; ++i) {
        seen.insert(wire.sdo());
        wire.clock(false, false);
    }
    EXPECT_EQ(seen, GetParam().levels_seen);
    EXPECT_EQ(board.device_state(1), "idle");
}

INSTANTIATE_TEST_SUITE_P(Levels, NoPowerTest,
                         ::testing::Values(FloatCase{FloatLevel::low, {false}}, FloatCase{FloatLevel::high, {true}},
                                           FloatCase{FloatLevel::noise, {false, true}}));

TEST(PowerTest, PowerLostAfterClockNStopsTheChainThere) {
    BoardDescription description = chain_of({"4210"});
    // The count includes the clocks that to_idle spends: 7 of them plus 3 ID bits make 10, so the
    // tenth clock is the last one the chain takes.
    description.power_lost_after_clock = 10;
    description.sdo_float = FloatLevel::low;
    SimulatedBoard board(description);
    Wire wire(board);
    wire.to_idle();                    // 7 clocks
    EXPECT_EQ(wire.read_bits(3), 1u);  // clocks 8..10: the ID's low bits 1, 0, 0
    EXPECT_EQ(board.read(kStatus) & kPower, 0);
    EXPECT_EQ(wire.read_bits(8), 0u);
    ASSERT_FALSE(board.events().empty());
    EXPECT_EQ(board.events().back().kind, BoardEventKind::power_lost);
}

TEST(FaultTest, StuckSdoReadsItsLevelWhateverTheChainShifts) {
    for (int level : {0, 1}) {
        BoardDescription description = chain_of({"4210", "5110"});
        // Unforced, these 16 bits would be 21 from position 2 and then 1 from position 1, which is
        // 0x0115. That mixes ones and zeros, so neither expected value can come from the chain
        // itself.
        description.sdo_stuck = level;
        SimulatedBoard board(description);
        Wire wire(board);
        wire.to_idle();
        EXPECT_EQ(wire.read_bits(16), level ? 0xFFFFu : 0u);
    }
}

TEST(FaultTest, ADeviceThatDoesNotAnswerBreaksTheChain) {
    BoardDescription description = chain_of({"4210", "5110", "4220"});
    // The vector counts from 0 and chain positions from 1, so this is position 2, the middle
    // device.
    description.devices[1].no_answer = true;
    // Floating high keeps the dead device's bits distinct from the first device's ID: 0xFF instead
    // of 1.
    description.sdo_float = FloatLevel::high;
    SimulatedBoard board(description);
    Wire wire(board);
    wire.to_idle();
    EXPECT_EQ(wire.read_bits(8), 2u);     // position 3 (zanKMR4220) still answers
    EXPECT_EQ(wire.read_bits(8), 0xFFu);  // what follows comes from the dead device: floating high
    EXPECT_EQ(wire.read_bits(8), 0xFFu);  // the first device's ID never gets through
    wire.next_state();                    // the state command stops at the dead device too
    // Position 1 is on the cable's side of the dead device and takes the command, while position 3
    // lies beyond it and stays where it was.
    EXPECT_EQ(board.device_state(1), "shift");
    EXPECT_EQ(board.device_state(3), "idle");
}

TEST(IspenTest, ReleasedDevicesHoldIdleAndShowSdoHigh) {
    auto board = board_of({"4220"});  // code 2: the ID's first bit out is 0, so a high SDO is the release's
    Wire wire(*board);
    wire.to_idle();
    // Leaving idle first gives the later idle check its meaning: only the release can have brought
    // the device back.
    wire.next_state();
    ASSERT_EQ(board->device_state(1), "shift");
    // Bit 3 keeps ISPEN high in all five writes while bit 1 raises the clock twice, the second
    // time with MODE (bit 2) high. The device must hold idle through both clocks.
    for (std::uint8_t v : {0x08, 0x0A, 0x08, 0x0E, 0x08}) board->write(kData, static_cast<std::uint8_t>(v | 0x10));
    EXPECT_NE(board->read(kStatus) & kSdo, 0);
    EXPECT_EQ(board->device_state(1), "idle");
    board->write(kData, 0x00);
    EXPECT_EQ(wire.read_bits(8), 2u);  // back under the cable: the ID comes out
}

TEST(CableTest, AGoodBoardShowsTheSameStatusOnRepeatedReads) {
    auto board = board_of({"4210", "26M08"});
    Wire wire(*board);
    wire.to_idle();
    // Sixteen clocks bring out the 8 ID bits of both devices, so the double read is tried on each
    // of them. A read that shifted the chain or picked up noise would differ from the one before
    // it.
    for (int bit = 0; bit < 16; ++bit) {
        const std::uint8_t before = board->read(kStatus);
        EXPECT_EQ(board->read(kStatus), before) << bit;
        wire.clock(false, false);
    }
}

TEST(VirtualTimeTest, WaitsAndPortAccessesAdvanceTime) {
    auto board = board_of({"4210"});
    EXPECT_EQ(board->virtual_time_us(), 0u);
    board->wait_ms(40);
    EXPECT_EQ(board->now_ms(), 40u);
    // One write and one read make two port accesses, each adding its fixed cost to the 40 ms
    // already waited. The board is used without a Wire here, as its clocks would add accesses of
    // their own.
    board->write(kData, 0);
    board->read(kStatus);
    EXPECT_EQ(board->virtual_time_us(), 40000u + 2 * kPortAccessCostUs);
}

// The faults on the chain's own lines: the ISPEN (TRST) net held high, the SDI and SDO lines open, a slow
// SDO line, each as the board files name them.
TEST(LineFaultTest, IspenStuckHighHoldsEveryDeviceWhateverTheCableDrives) {
    BoardDescription description = chain_of({"4220"});
    description.ispen_stuck = true;
    SimulatedBoard board(description);
    Wire wire(board);
    wire.to_idle();
    wire.next_state();
    EXPECT_EQ(board.device_state(1), "idle");  // the state command never arrived
    EXPECT_EQ(wire.read_bits(16), 0xFFFFu);    // held devices show SDO high (the ID 2 would start with 0)
}

TEST(LineFaultTest, AnOpenSdiLeavesTheFirstDeviceSamplingTheFloat) {
    for (FloatLevel level : {FloatLevel::low, FloatLevel::high}) {
        BoardDescription description = chain_of({"4210", "4220"});
        description.sdi_open = true;
        description.sdo_float = level;
        SimulatedBoard board(description);
        Wire wire(board);
        EXPECT_EQ(wire.read_bits(16, level == FloatLevel::low), 0x0102u);  // the IDs still come out, SDO end first
        // What follows is the float, whatever is driven on SDI.
        EXPECT_EQ(wire.read_bits(16, level == FloatLevel::low), level == FloatLevel::high ? 0xFFFFu : 0u);
    }
}

TEST(LineFaultTest, AnOpenSdoReadsTheFloatAndNoiseChangesWithNothingClocked) {
    BoardDescription description = chain_of({"4210"});
    description.sdo_open = true;
    description.sdo_float = FloatLevel::noise;
    SimulatedBoard board(description);
    int ones = 0;
    for (int i = 0; i < 64; ++i) ones += (board.read(kStatus) & kSdo) != 0;
    EXPECT_GT(ones, 0);
    EXPECT_LT(ones, 64);
}

TEST(LineFaultTest, ASlowSdoShowsTheLevelBeforeTheEdgeUntilItHasSettled) {
    BoardDescription description = chain_of({"4210"});  // ID 0000 0001: bit 0 is 1, bit 1 is 0
    description.sdo_settle_us = 5;
    SimulatedBoard board(description);
    Wire wire(board);
    ASSERT_TRUE(wire.sdo());
    wire.clock(false, false);
    EXPECT_TRUE(wire.sdo());  // 2 us after the edge: still bit 0
    board.wait_ms(1);
    EXPECT_FALSE(wire.sdo());  // settled: bit 1
}

TEST(LineFaultTest, AVersionLineChangesTheIdcodeOnlyInItsTopBits) {
    BoardDescription description = chain_of({"5110QN"}, ChainOperation::jtag);
    description.devices[0].version = 3;
    SimulatedBoard board(description);
    Wire wire(board);
    wire.to_idle();                                                       // Test-Logic-Reset: IDCODE selected
    for (bool tms : {false, true, false, false}) wire.clock(tms, false);  // Run-Test/Idle .. Shift-DR
    EXPECT_EQ(wire.read_bits(32), 0x3A7C5111u);
}

}  // namespace
}  // namespace torvex::sim::testing
