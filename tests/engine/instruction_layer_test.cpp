// The instruction and state layer pinned by its writes: idle, state steps (ISP and each JTAG state),
// the slow step, the opcode shifter, flowthru padding at every kind of position, the switch to JTAG
// operation and the execute / read cycles.
#include "engine/instruction_layer.h"

#include <gtest/gtest.h>

#include "port/recording_port.h"
#include "tests/engine/clock_edges.h"

namespace torvex {
namespace {

using testing::edge_text;
using Bytes = std::vector<std::uint8_t>;

// Runs the instruction layer's routines against a recording port and compares what they write,
// when they write it and which TAP state they leave. A Rig sets up the chain length, position,
// chain kind and starting state; the test passes its driver to a routine, then reads the port's
// record and the context that the driver has changed. The tests build on one another, from single
// state steps and opcode shifts through padding to whole execute, read and load cycles. State has
// to be right before each call, because the clocks a step sends depend on the state recorded in
// the context.
struct Rig {
    RecordingPort port;
    EngineContext context;
    Trace trace;
    // Declared after the three members it is built from, since members are initialised in the
    // order of their declaration. The constructor body fills the context later, and the driver
    // works with those values.
    ChainDriver driver{port, port, context, trace};

    // A chain of `length` zanKMR4210 parts (program pulse 40 ms), working on `position`.
    Rig(int length, int position, bool jtag, TapState state = tap::kUnknown) {
        context.data_port = 0x378;
        context.status_port = 0x379;
        context.chain_length = static_cast<std::int16_t>(length);
        // The 40 ms expected in the execute tests rests on this device number.
        for (int k = 0; k < length; ++k) context.chain_map[static_cast<std::size_t>(k)] = 1;
        context.current_position = static_cast<std::int16_t>(position);
        context.jtag_flag = jtag ? 1 : 0;
        context.tap_state = state;
    }
    // Each byte written to the data register, including those that move MODE or SDI between
    // clocks. edges() keeps only the levels at rising clocks, so a test of write order or settling
    // needs data().
    Bytes data() const { return port.values_at(0x378); }
    std::string edges() const { return edge_text(port); }
};

// The family tests look at the device at the current position: ChainMap index chain length - position.
TEST(FamilyTests, FollowTheCurrentPosition) {
    EngineContext context;
    context.chain_length = 3;
    context.chain_map[0] = 18;  // position 3: zanWXS07
    context.chain_map[1] = 17;  // position 2: zanTRV26M08
    context.chain_map[2] = 25;  // position 1: zanKMR6320X
    struct Case {
        std::int16_t position;
        bool wxs, trv, kmr;
    };
    for (const Case c : {Case{1, false, false, true}, Case{2, false, true, false}, Case{3, true, false, false}}) {
        // Position 1 reads chain_map[3 - 1], which is 25, and position 3 reads chain_map[0], which
        // is 18. Exactly one family test is true at each position.
        context.current_position = c.position;
        EXPECT_EQ(is_wxs(context), c.wxs) << c.position;
        EXPECT_EQ(is_trv(context), c.trv) << c.position;
        EXPECT_EQ(is_kmr(context), c.kmr) << c.position;
    }
}

TEST(MoveToIdle, SevenModeClocksWithTwoMillisecondSteps) {
    // Starts from 2 and not from the unknown state, so that the check at the end can tell a kept
    // step count from a reset one.
    Rig isp(1, 1, false, 2);
    move_to_idle(isp.driver);
    // 0x00, 0x04, then seven times 0x06 and 0x04, and 0x00 to drop MODE.
    const Bytes seven{0x00, 0x04, 0x06, 0x04, 0x06, 0x04, 0x06, 0x04, 0x06,
                      0x04, 0x06, 0x04, 0x06, 0x04, 0x06, 0x04, 0x00};
    EXPECT_EQ(isp.data(), seven);
    const auto& w = isp.port.writes();
    // The 2 ms waits follow each of the first three writes and the last one. From the fourth write
    // on the clocks run without a wait, so the last write is still at 6 ms while the port's time
    // ends at 8.
    EXPECT_EQ(w[0].time_ms, 0u);
    EXPECT_EQ(w[1].time_ms, 2u);
    EXPECT_EQ(w[2].time_ms, 4u);
    EXPECT_EQ(w[3].time_ms, 6u);
    EXPECT_EQ(w.back().time_ms, 6u);
    EXPECT_EQ(isp.port.time_ms(), 8u);
    EXPECT_EQ(isp.edges(), "LLLLLLL");
    EXPECT_EQ(isp.context.tap_state, 2) << "an ISP chain keeps its step count";

    Rig jtag(1, 1, true, tap::kUnknown);
    move_to_idle(jtag.driver);
    Bytes with_pulse = seven;
    // One more clock with TMS low. Five clocks with TMS high bring a TAP to Test-Logic-Reset from
    // any state, so the seven are enough, and this one moves it on to Run-Test/Idle.
    with_pulse.insert(with_pulse.end(), {0x02, 0x00});
    EXPECT_EQ(jtag.data(), with_pulse);
    EXPECT_EQ(jtag.port.writes().back().time_ms, 8u) << "the TMS-low clock follows the last wait";
    EXPECT_EQ(jtag.context.tap_state, tap::kIdle);
}

TEST(MoveToNextState, IspChainCountsShiftAndExecute) {
    Rig rig(2, 1, false, tap::kShiftIr);
    std::vector<TapState> states;
    for (int i = 0; i < 3; ++i) {
        move_to_next_state(rig.driver);
        states.push_back(rig.context.tap_state);
    }
    EXPECT_EQ(states, (std::vector<TapState>{2, 1, 2}));
    // A step on an ISP chain is a single clock with MODE and SDI both high, 0x07. SDI is raised
    // after MODE and dropped before it, and the count then changes between 2 and 1.
    const Bytes step{0x04, 0x05, 0x07, 0x05, 0x04, 0x00};
    Bytes three;
    for (int i = 0; i < 3; ++i) three.insert(three.end(), step.begin(), step.end());
    EXPECT_EQ(rig.data(), three);
    EXPECT_EQ(rig.port.time_ms(), 0u);
}

TEST(MoveToNextState, JtagSequenceByTapState) {
    struct Case {
        TapState from;
        Bytes writes;
        TapState to;
    };
    // The recorded shift states mean that the last bit has already gone out with TMS high, so the
    // TAP is in Exit1. From kShiftIr the clocks 1, 1, 0, 0 pass Update-IR, Select-DR and
    // Capture-DR to Shift-DR. From kShiftDr a third TMS-high clock is needed to get past Select-DR
    // to Select-IR. The unknown state sends a single TMS-low clock and stays unknown.
    const Case cases[] = {
        {tap::kExit1Ir, {0x00, 0x04, 0x06, 0x04, 0x00, 0x02, 0x00}, tap::kIdle},
        {tap::kIdle, {0x00, 0x04, 0x06, 0x04, 0x04, 0x06, 0x04, 0x00, 0x02, 0x00, 0x02, 0x00}, tap::kShiftIr},
        {tap::kShiftIr, {0x00, 0x04, 0x06, 0x04, 0x04, 0x06, 0x04, 0x00, 0x02, 0x00, 0x02, 0x00}, tap::kShiftDr},
        {tap::kShiftDr,
         {0x00, 0x04, 0x06, 0x04, 0x04, 0x06, 0x04, 0x04, 0x06, 0x04, 0x00, 0x02, 0x00, 0x02, 0x00},
         tap::kShiftIr},
        {tap::kUnknown, {0x00, 0x00, 0x02, 0x00}, tap::kUnknown},
    };
    for (const Case& c : cases) {
        Rig rig(3, 2, true, c.from);
        move_to_next_state(rig.driver);
        EXPECT_EQ(rig.data(), c.writes) << "from " << c.from;
        EXPECT_EQ(rig.context.tap_state, c.to) << "from " << c.from;
    }
    Rig from_dr(3, 2, true, tap::kShiftDr);
    move_to_next_state(from_dr.driver);
    EXPECT_EQ(from_dr.edges(), "LLL00") << "three TMS-high and two TMS-low clocks";
}

TEST(SlowNextState, WaitsAroundTheRisingEdge) {
    Rig isp(1, 1, false, tap::kShiftDr);
    slow_next_state(isp.driver);
    EXPECT_EQ(isp.data(), (Bytes{0x04, 0x05, 0x07, 0x05, 0x04, 0x00}));
    // The rising edge, the third write, comes 1 ms after SDI is set; the ISP chain drops the clock
    // again without a wait.
    const auto& w = isp.port.writes();
    EXPECT_EQ(w[1].time_ms, 0u);
    EXPECT_EQ(w[2].time_ms, 1u);
    EXPECT_EQ(w[3].time_ms, 1u);
    EXPECT_EQ(isp.context.tap_state, tap::kShiftIr);

    // The first clock is the ISP step with SDI high, and the rest of the JTAG path follows it.
    // Read as TMS, "HL00" is 1, 1, 0, 0, the same way from Run-Test/Idle to Shift-IR as the plain
    // step takes.
    Rig jtag(1, 1, true, tap::kIdle);
    slow_next_state(jtag.driver);
    EXPECT_EQ(jtag.data(), (Bytes{0x04, 0x05, 0x07, 0x05, 0x04, 0x00, 0x04, 0x06, 0x04, 0x00, 0x02, 0x00, 0x02, 0x00}));
    const auto& j = jtag.port.writes();
    EXPECT_EQ(j[2].time_ms, 1u);
    EXPECT_EQ(j[3].time_ms, 2u) << "a JTAG chain holds the edge 1 ms longer";
    EXPECT_EQ(jtag.edges(), "HL00");
    EXPECT_EQ(jtag.context.tap_state, tap::kShiftIr);
}

TEST(ShiftInstruction, LeastSignificantBitFirstTmsOnTheFifth) {
    Rig isp(1, 1, false);
    // A 0 bit is written as 0x00, 0x02, 0x00 and a 1 bit as 0x01, 0x03, 0x01, 0x00, so SDI is back
    // at 0 after each bit. 01110 reads the same in both directions; the table below has the
    // opcodes that show the bit order.
    shift_instruction(isp.driver, Instruction::flowthru, 1);  // 01110
    EXPECT_EQ(isp.data(), (Bytes{0x00, 0x02, 0x00, 0x01, 0x03, 0x01, 0x00, 0x01, 0x03, 0x01, 0x00, 0x01, 0x03, 0x01,
                                 0x00, 0x00, 0x02, 0x00}));
    Rig jtag(1, 1, true);
    shift_instruction(jtag.driver, Instruction::flowthru, 1);
    // The fifth bit goes out with TMS high, which takes the TAP out of Shift-IR on the same clock
    // that shifts the bit in.
    EXPECT_EQ(jtag.edges(), "0111L");
    EXPECT_EQ(jtag.data().back(), 0x04) << "MODE stays high after the last bit";

    // Every instruction routine shifts its own opcode.
    struct Case {
        void (*routine)(ChainDriver&);
        const char* bits;
    };
    for (const Case c : {Case{address_register_shift, "10000"}, Case{data_register_shift, "01000"},
                         Case{program_even, "11100"}, Case{verify_even_high, "01001"}, Case{erase_all, "00001"},
                         Case{verify_bscan_id, "10101"}, Case{program_usercode, "01011"}, Case{initialize, "11111"}}) {
        // One device on an ISP chain has no padding and no TMS bit, so the edges are the five
        // opcode bits alone. For example, 00010 for data register shift goes out as "01000".
        Rig rig(1, 1, false);
        c.routine(rig.driver);
        EXPECT_EQ(rig.edges(), c.bits);
    }
}

TEST(LoadInstruction, FlowthruPaddingByPosition) {
    struct Case {
        const char* name;
        int length, position;
        bool jtag;
        const char* edges;
    };
    // program even = 00111 (bits out 1,1,1,0,0); flowthru = 01110 (0,1,1,1,0). Farthest device first.
    const Case cases[] = {
        {"one device, ISP", 1, 1, false, "11100"},
        {"one device, JTAG", 1, 1, true, "1110L"},
        {"last position, JTAG", 3, 3, true,
         "11100"
         "01110"
         "0111L"},
        {"middle position, JTAG", 3, 2, true,
         "01110"
         "11100"
         "0111L"},
        {"first position, JTAG", 3, 1, true,
         "01110"
         "01110"
         "1110L"},
        {"last position, ISP", 3, 3, false,
         "11100"
         "01110"
         "01110"},
        {"first position, ISP", 3, 1, false,
         "01110"
         "01110"
         "11100"},
    };
    // The expected padding is length - position flowthrus before the instruction and position - 1
    // after it: one and one for position 2 of 3. On a JTAG chain only the very last bit has MODE
    // high, because an earlier one would end the shift before all devices had their opcode.
    for (const Case& c : cases) {
        Rig rig(c.length, c.position, c.jtag);
        load_instruction(rig.driver, Instruction::program_even);
        EXPECT_EQ(rig.edges(), c.edges) << c.name;
        EXPECT_EQ(rig.context.jtag_flag, c.jtag ? 1 : 0) << c.name << ": the flag comes back";
    }
    // A JTAG chain of one device, write by write: no padding, the fifth bit with TMS high, MODE left high.
    Rig one(1, 1, true);
    load_instruction(one.driver, Instruction::program_even);
    EXPECT_EQ(one.data(), (Bytes{0x01, 0x03, 0x01, 0x00, 0x01, 0x03, 0x01, 0x00, 0x01, 0x03, 0x01, 0x00, 0x00, 0x02,
                                 0x00, 0x04, 0x06, 0x04}));
}

TEST(PadBefore, ClearsTheFlagUntilPadAfterGivesItBack) {
    // The two calls belong together. With the flag at 0, whatever is shifted between them keeps
    // MODE low, and pad_after sets the flag again so that its own last bit can leave Shift-IR.
    Rig rig(3, 2, true);
    pad_before(rig.driver);
    EXPECT_EQ(rig.context.jtag_flag, 0);
    EXPECT_EQ(rig.edges(), "01110");
    pad_after(rig.driver);
    EXPECT_EQ(rig.context.jtag_flag, 1);
    EXPECT_EQ(rig.edges(),
              "01110"
              "0111L");

    // With nothing to follow the instruction, the flag must be back before the instruction is
    // shifted, as its fifth bit is the one that needs TMS high. pad_after then adds no edges.
    Rig first(3, 1, true);
    pad_before(first.driver);
    EXPECT_EQ(first.context.jtag_flag, 1) << "position 1: the instruction itself is the chain's last";
    pad_after(first.driver);
    EXPECT_EQ(first.edges(),
              "01110"
              "01110");
}

TEST(EnterJtagMode, BscanIdThreeTimesThenRunTestIdle) {
    Rig rig(2, 1, true, tap::kIdle);
    enter_jtag_mode(rig.driver);
    const std::string bscan_chain =
        "10101"
        "1010H";  // verify bscan id into both devices
    // "LL00" goes from Run-Test/Idle to Shift-IR. After each of the first two loads "LLL00" passes
    // Update-IR and returns to Shift-IR without a stop in Run-Test/Idle. The closing "L0" is
    // Update-IR and then Run-Test/Idle.
    EXPECT_EQ(rig.edges(), "LL00" + bscan_chain + "LLL00" + bscan_chain + "LLL00" + bscan_chain + "L0");
    EXPECT_EQ(rig.context.tap_state, tap::kIdle);
    EXPECT_EQ(rig.context.jtag_flag, 1);
}

TEST(Cycles, ExecuteWithPulseIsp) {
    Rig rig(1, 1, false, tap::kShiftIr);
    // The edges are the opcode, the step to execute, one clock with MODE low for the pulse, and
    // the slow step back. Two steps on an ISP chain bring the count back to where it started.
    execute_cycle(rig.driver, Instruction::program_even, PulseKind::program, ReturnStep::slow);
    EXPECT_EQ(rig.edges(),
              "11100"
              "H"
              "0"
              "H");
    EXPECT_EQ(rig.port.time_ms(), 40u + 1u) << "the part's 40 ms pulse and the slow step";
    EXPECT_EQ(rig.context.tap_state, tap::kShiftIr);
}

TEST(Cycles, ExecuteWithPulseJtag) {
    Rig rig(2, 2, true, tap::kShiftIr);
    execute_cycle(rig.driver, Instruction::program_even, PulseKind::program, ReturnStep::slow);
    // Instruction, Exit1-IR -> Update-IR -> Run-Test/Idle, the pulse in Run-Test/Idle, on to Shift-IR.
    EXPECT_EQ(rig.edges(),
              "11100"
              "0111L"
              "L0"
              "0"
              "HL00");
    EXPECT_EQ(rig.context.tap_state, tap::kShiftIr);
    // The slow step takes 2 ms here, one before and one after its rising edge, against 1 ms on the
    // ISP chain.
    EXPECT_EQ(rig.port.time_ms(), 40u + 2u);
}

TEST(Cycles, ReadDataSamplesBeforeEachClock) {
    Rig rig(1, 1, true, tap::kShiftIr);
    // Status reads in order; 0x40 is SDO high, so these four give 1, 0, 1, 1. The empty script at
    // the end shows that the cycle read the status once for each bit and no more.
    rig.port.script({0x40, 0x00, 0x40, 0x40});
    std::vector<std::uint8_t> bits(4);
    read_data_cycle(rig.driver, Instruction::verify_even_low, bits);
    EXPECT_EQ(bits, (std::vector<std::uint8_t>{1, 0, 1, 1}));
    // verify even low = 01010; to Run-Test/Idle, verify pulse, to Shift-IR; data register shift = 00010;
    // to Shift-DR; four bits, the last leaving Shift-DR.
    EXPECT_EQ(rig.edges(),
              "0101L"
              "L0"
              "0"
              "LL00"
              "0100L"
              "LL00"
              "000L");
    // The last bit went out with TMS high, yet the state is recorded as kShiftDr: the next step
    // takes that bit into account.
    EXPECT_EQ(rig.context.tap_state, tap::kShiftDr);
    EXPECT_EQ(rig.port.script_left(), 0u);
}

TEST(LoadDataCycle, DataShiftBetweenTwoStateSteps) {
    Rig rig(1, 1, false, tap::kShiftIr);
    // The callback only shifts data. The cycle itself sends data register shift and the state
    // steps on both sides, so the callback's "10" stands between the two "H" edges.
    load_data_cycle(rig.driver, [](ChainDriver& d) {
        Signals s = d.signals();
        clock_1(s);
        clock_0(s);
    });
    EXPECT_EQ(rig.edges(),
              "01000"
              "H"
              "10"
              "H");
    EXPECT_EQ(rig.context.tap_state, tap::kShiftIr);
}

}  // namespace
}  // namespace torvex
