// Chain scans on simulated boards: ISP chains, IEEE 1149.1 chains with and without identification
// registers, mixed chains, and the faults (no cable, no power, too many devices, codes with no row, noise).
#include "engine/internal/chain_scan.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "engine/engine.h"
#include "sim/simulated_board.h"
#include "tests/support/status_filter_port.h"

namespace torvex {
namespace {

using test::kSdoBit;
using test::StatusFilterPort;

using sim::BoardDescription;
using sim::ChainOperation;

constexpr std::int16_t kCallerPosition = 7;  // what the caller left as the current position

// SDO faults at a given SCLK edge count of the board: forced high (one wrong bit), or flipped on every
// third read (an undriven line that changes while it is sampled). The edge counts are those of the scan:
// seven idle clocks, then the first code's bits at edges 7 to 14.
StatusFilterPort::Filter sdo_fault(std::optional<std::uint64_t> high_at, std::optional<std::uint64_t> noise_at) {
    return [=, reads = 0u](std::uint8_t v, std::uint64_t clocks) mutable {
        if (high_at && clocks == *high_at) v |= kSdoBit;
        if (noise_at && clocks == *noise_at && (reads++ % 3 == 0)) v ^= kSdoBit;
        return v;
    };
}

BoardDescription board_of(std::vector<int> rows, ChainOperation operation = ChainOperation::isp) {
    BoardDescription board;
    board.operation = operation;
    for (int row : rows) board.devices.push_back(sim::erased_device(row));
    return board;
}

struct ScanCase {
    const char* name;
    BoardDescription board;
    EngineResult result;
    std::vector<int> chain_map;  // rows from the SDO end; empty when the scan fails
    int jtag_flag;
    std::int16_t position;
    std::optional<std::uint64_t> sdo_high_at{};
    std::optional<std::uint64_t> sdo_noise_at{};
};

BoardDescription with(BoardDescription board, void (*change)(BoardDescription&)) {
    change(board);
    return board;
}

std::vector<ScanCase> scan_cases() {
    std::vector<ScanCase> cases;
    cases.push_back({"one_isp_device_code_1", board_of({1}), 0, {1}, 0, 1});
    // Positions 1..3 hold codes 1, 21, 3: read out from the SDO end as 3, 21, 1.
    cases.push_back({"three_isp_devices", board_of({1, 12, 5}), 0, {5, 12, 1}, 0, kCallerPosition});
    cases.push_back({"all_three_families", board_of({1, 12, 17, 18, 25}), 0, {25, 18, 17, 12, 1}, 0, kCallerPosition});
    cases.push_back(
        {"sixty_devices", board_of(std::vector<int>(60, 3)), 0, std::vector<int>(60, 3), 0, kCallerPosition});
    cases.push_back(
        {"sixty_one_devices", board_of(std::vector<int>(61, 3)), result::kTooManyChips, {}, 0, kCallerPosition});
    // Code 1 read with bit 3 set: 9, which no row carries.
    cases.push_back({"code_with_no_row", board_of({1}), result::kUnrecognizedDevice, {}, 0, kCallerPosition, 10});
    cases.push_back({"no_cable",
                     with(board_of({1}), [](BoardDescription& b) { b.cable = sim::CableSense::absent; }),
                     result::kNoCable,
                     {},
                     0,
                     kCallerPosition});
    cases.push_back({"cable_sense_stuck",
                     with(board_of({1}), [](BoardDescription& b) { b.cable = sim::CableSense::stuck_high; }),
                     result::kNoCable,
                     {},
                     0,
                     kCallerPosition});
    cases.push_back({"no_power",
                     with(board_of({1}), [](BoardDescription& b) { b.power = false; }),
                     result::kNoPower,
                     {},
                     0,
                     kCallerPosition});
    // A changing status byte around the first SDO read makes the code 255 and the JTAG scan runs (the ISP
    // scan alone would find one zanKMR4210). On this ISP part it reads the zeros of the 8-bit ID register
    // as eight devices in bypass: eight zanKMR6K placeholders, which no setup matches. The ISP-code walk
    // meets the end mark at entry 1, which makes position 1 current.
    cases.push_back({"noise_on_the_first_code", board_of({1}), 0, std::vector<int>(8, 24), 1, 1, std::nullopt, 7});
    cases.push_back({"jtag_id_register", board_of({21}, ChainOperation::jtag), 0, {21}, 1, 1});
    // IDCODE 1A7C5111 read with bit 1 set (the ISP scan's 8 edges and the JTAG idle and Shift-DR walk
    // come first: bit b of the first IDCODE is sampled at edge 26 + b).
    cases.push_back({"jtag_id_with_no_row",
                     board_of({21}, ChainOperation::jtag),
                     result::kUnrecognizedDevice,
                     {},
                     1,
                     kCallerPosition,
                     27});
    // The same with bit 31 set: an identification value is unsigned, its top bit an ordinary bit.
    cases.push_back({"jtag_id_with_the_top_bit_set",
                     board_of({21}, ChainOperation::jtag),
                     result::kUnrecognizedDevice,
                     {},
                     1,
                     kCallerPosition,
                     26 + 31});
    cases.push_back({"jtag_bypass_device_is_a_6320", board_of({10}, ChainOperation::jtag), 0, {10}, 1, 1});
    cases.push_back(
        {"mixed_jtag_chain", board_of({1, 21, 13}, ChainOperation::jtag), 0, {13, 21, 1}, 1, kCallerPosition});
    cases.push_back({"two_id_registers_around_bypass",
                     board_of({21, 7, 21}, ChainOperation::jtag),
                     0,
                     {21, 7, 21},
                     1,
                     kCallerPosition});
    cases.push_back(
        {"empty_jtag_chain", board_of({}, ChainOperation::jtag), result::kChainEmpty, {}, 1, kCallerPosition});
    cases.push_back({"sixty_one_jtag_devices",
                     board_of(std::vector<int>(61, 1), ChainOperation::jtag),
                     result::kTooManyChips,
                     {},
                     1,
                     kCallerPosition});
    cases.push_back({"sixty_one_jtag_id_registers",
                     board_of(std::vector<int>(61, 21), ChainOperation::jtag),
                     result::kTooManyChips,
                     {},
                     1,
                     kCallerPosition});
    // An empty chain whose power goes after the JTAG length check (its last clock is edge 89): the power
    // test that follows tells a dead board from an empty chain.
    cases.push_back(
        {"empty_jtag_chain_loses_power",
         with(board_of({}, ChainOperation::jtag), [](BoardDescription& b) { b.power_lost_after_clock = 90; }),
         result::kNoPower,
         {},
         1,
         kCallerPosition});
    return cases;
}

class Scan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Scan, ResultChainAndFlags) {
    const ScanCase& c = GetParam();
    sim::SimulatedBoard board(c.board);
    StatusFilterPort port(board, sdo_fault(c.sdo_high_at, c.sdo_noise_at));
    Engine engine(port, port);
    engine.select_lpt_port(1);
    EngineContext& context = engine.context();
    context.current_position = kCallerPosition;
    context.chain_length = 5;  // left from an earlier scan
    context.jtag_flag = c.jtag_flag ? 0 : 1;

    const EngineResult r = engine.get_daisychain_elements();
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(context.chain_length, static_cast<std::int16_t>(c.chain_map.size()));
    for (std::size_t k = 0; k < c.chain_map.size(); ++k)
        EXPECT_EQ(context.chain_map[k], c.chain_map[k]) << "entry " << k;
    EXPECT_EQ(context.jtag_flag, c.jtag_flag);
    EXPECT_EQ(context.current_position, c.position);
}

INSTANTIATE_TEST_SUITE_P(SimulatedBoards, Scan, ::testing::ValuesIn(scan_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Records the board's edge count at every status read in `read_at`, and from a given edge on reads SDO as 0.
StatusFilterPort::Filter sdo_low_from(std::uint64_t from, std::vector<std::uint64_t>& read_at) {
    return [from, &read_at](std::uint8_t v, std::uint64_t clocks) {
        read_at.push_back(clocks);
        return clocks >= from ? static_cast<std::uint8_t>(v & ~kSdoBit) : v;
    };
}

// A mixed chain whose SDO drops to 0 just when the ones pushed in behind the last ISP code should come
// out: every further code reads 0, which never ends the walk by itself. The walk stops at the chain
// length the JTAG scan found and fails; the map is never written past it.
TEST(Scan, MixedChainWithoutEndMarkFailsWithinTheChain) {
    const BoardDescription chain = board_of({7, 21}, ChainOperation::jtag);
    std::uint64_t end_mark_edge = 0;
    {
        sim::SimulatedBoard board(chain);
        std::vector<std::uint64_t> read_at;
        StatusFilterPort probe(board, sdo_low_from(UINT64_MAX, read_at));
        Engine engine(probe, probe);
        engine.select_lpt_port(1);
        ASSERT_EQ(engine.get_daisychain_elements(), 0);
        ASSERT_EQ(engine.context().chain_length, 2);
        ASSERT_EQ(engine.context().chain_map[1], 7);
        // A good scan ends with the eight reads of the end mark.
        ASSERT_GE(read_at.size(), 8u);
        end_mark_edge = read_at[read_at.size() - 8];
    }
    sim::SimulatedBoard board(chain);
    std::vector<std::uint64_t> read_at;
    StatusFilterPort port(board, sdo_low_from(end_mark_edge, read_at));
    Engine engine(port, port);
    engine.select_lpt_port(1);
    engine.context().chain_map.fill(-1);
    EXPECT_EQ(engine.get_daisychain_elements(), result::kUnrecognizedDevice);
    EXPECT_EQ(engine.context().chain_length, 0);
    EXPECT_EQ(engine.context().jtag_flag, 0);
    for (std::size_t k = 2; k < engine.context().chain_map.size(); ++k)
        EXPECT_EQ(engine.context().chain_map[k], -1) << k;
}

// SDO forced high at every status read while the board's clock count is within [first, last].
StatusFilterPort::Filter sdo_high_between(std::uint64_t first, std::uint64_t last) {
    return [=](std::uint8_t v, std::uint64_t clocks) {
        return clocks >= first && clocks <= last ? static_cast<std::uint8_t>(v | kSdoBit) : v;
    };
}

// The second code is read at edges 15 to 22 (seven idle clocks, the first code at 7 to 14).
constexpr std::uint64_t kSecondCodeFirstEdge = 15;
constexpr std::uint64_t kSecondCodeLastEdge = 22;

// Code 255 at a position other than the first finds row 0, the unknown zanKMR part: the rest of the scan
// (the zeros behind the codes, the end mark) is as the board gives it.
TEST(Scan, AllOnesCodeAfterTheFirstIsTheUnknownPart) {
    sim::SimulatedBoard board(board_of({1, 12}));  // position 1 zanKMR4210, position 2 zanKMR5110
    StatusFilterPort port(board, sdo_high_between(kSecondCodeFirstEdge, kSecondCodeLastEdge));
    Engine engine(port, port);
    engine.select_lpt_port(1);
    ASSERT_EQ(engine.get_daisychain_elements(), result::kOk);
    ASSERT_EQ(engine.context().chain_length, 2);
    EXPECT_EQ(engine.context().chain_map[1], 0);  // position 1: index chain length - 1
    EXPECT_EQ(device_row(engine.context().chain_map[1]).model_name, "zanKMR????");
    EXPECT_EQ(engine.context().chain_map[0], 12);
}

// A phantom second code on a one-device board (SDO high for its first bit) would make a two-device chain
// whose end mark still comes through; the length check's per-bit test of the zeros behind the codes finds
// the ones pushed in too early and fails the scan.
TEST(Scan, PhantomSecondCodeFailsTheLengthCheck) {
    sim::SimulatedBoard board(board_of({1}));
    StatusFilterPort port(board, sdo_high_between(kSecondCodeFirstEdge, kSecondCodeFirstEdge));
    Engine engine(port, port);
    engine.select_lpt_port(1);
    EXPECT_EQ(engine.get_daisychain_elements(), result::kUnrecognizedDevice);
    EXPECT_EQ(engine.context().chain_length, 0);
}

// Counts the status reads in `reads` and flips SDO on the one whose index is given.
StatusFilterPort::Filter flip_read(std::optional<std::size_t> flip, std::size_t& reads) {
    return [flip, &reads](std::uint8_t v, std::uint64_t) {
        if (flip && reads == *flip) v ^= kSdoBit;
        ++reads;
        return v;
    };
}

// One wrong SDO bit near the end of an otherwise good scan, counted back from its last status read: the
// length checks (ISP: 8 zeros per device, then 8 ones; JTAG: 32 zeros after the registers) and the ISP
// code of a device first seen in bypass. Each fails the scan with -16 and no chain.
TEST(Scan, OneWrongBitInTheLengthCheckOrABypassCodeFailsTheScan) {
    struct Case {
        const char* name;
        BoardDescription board;
        std::size_t from_end;  // 1 = the last status read of the good scan
        int jtag_flag;
        std::int16_t position = kCallerPosition;
    };
    const Case cases[] = {
        {"isp_end_mark_bit_low", board_of({1, 12}), 1, 0},
        {"isp_last_zero_reads_one", board_of({1, 12}), 9, 0},
        {"isp_first_zero_reads_one", board_of({1, 12}), 24, 0},
        {"jtag_trailing_zero_reads_one", board_of({21}, ChainOperation::jtag), 1, 1},
        {"jtag_first_trailing_zero_reads_one", board_of({1, 21}, ChainOperation::jtag), 32 + 16, 1},
        // zanKMR6320 in bypass: code 34 read with bit 2 flipped is 38, which no row carries.
        // The JTAG scan found one device and made it current before the bypass walk.
        {"bypass_code_with_no_row", board_of({10}, ChainOperation::jtag), 16 - 2, 0, 1},
    };
    for (const Case& c : cases) {
        std::size_t good_reads = 0;
        {
            sim::SimulatedBoard board(c.board);
            StatusFilterPort counter(board, flip_read(std::nullopt, good_reads));
            Engine engine(counter, counter);
            engine.select_lpt_port(1);
            ASSERT_EQ(engine.get_daisychain_elements(), 0) << c.name;
        }
        sim::SimulatedBoard board(c.board);
        std::size_t reads = 0;
        StatusFilterPort port(board, flip_read(good_reads - c.from_end, reads));
        Engine engine(port, port);
        engine.select_lpt_port(1);
        engine.context().current_position = kCallerPosition;
        EXPECT_EQ(engine.get_daisychain_elements(), result::kUnrecognizedDevice) << c.name;
        EXPECT_EQ(engine.context().chain_length, 0) << c.name;
        EXPECT_EQ(engine.context().jtag_flag, c.jtag_flag) << c.name;
        EXPECT_EQ(engine.context().current_position, c.position) << c.name;
    }
}

// From a given edge on, SDO reads 1 only at every 33rd status read: each identification register the JTAG
// scan sees then answers 1 and reads 0 in all 32 bits, which no device does. Gives up (throws) when the scan
// keeps reading long after any chain would have ended.
StatusFilterPort::Filter one_then_zeros(std::uint64_t from) {
    return [from, reads = std::uint64_t{0}](std::uint8_t v, std::uint64_t clocks) mutable {
        if (clocks < from) return v;
        if (++reads > 100000) throw std::runtime_error("the scan keeps reading");
        return (reads - 1) % 33 == 0 ? static_cast<std::uint8_t>(v | kSdoBit) : static_cast<std::uint8_t>(v & ~kSdoBit);
    };
}

TEST(Scan, AnIdentificationRegisterThatReadsZeroEndsTheScan) {
    sim::SimulatedBoard board(board_of({21}, ChainOperation::jtag));
    StatusFilterPort port(board, one_then_zeros(26));  // edge 26: the first bit of the first identification register
    Engine engine(port, port);
    engine.select_lpt_port(1);
    EXPECT_EQ(engine.get_daisychain_elements(), result::kUnrecognizedDevice);
    EXPECT_EQ(engine.context().chain_length, 0);
}

TEST(Scan, LeavesIspChainInShiftAndJtagChainInShiftIr) {
    {
        sim::SimulatedBoard board(board_of({1, 12}));
        Engine engine(board, board);
        engine.select_lpt_port(1);
        ASSERT_EQ(engine.get_daisychain_elements(), 0);
        EXPECT_EQ(board.device_state(1), "shift");
        EXPECT_EQ(board.device_state(2), "shift");
    }
    {
        sim::SimulatedBoard board(board_of({1, 21}, ChainOperation::jtag));
        Engine engine(board, board);
        engine.select_lpt_port(1);
        ASSERT_EQ(engine.get_daisychain_elements(), 0);
        EXPECT_EQ(board.device_state(1), "Shift-IR");
        EXPECT_EQ(board.device_state(2), "Shift-IR");
        EXPECT_EQ(engine.context().tap_state, tap::kShiftIr);
    }
}

TEST(Scan, TraceListsTheChain) {
    sim::SimulatedBoard board(board_of({1, 12}));
    Engine engine(board, board);
    engine.select_lpt_port(1);
    std::ostringstream trace;
    engine.set_trace_stream(&trace);
    ASSERT_EQ(engine.get_daisychain_elements(), 0);
    const std::string text = trace.str();
    EXPECT_EQ(text.rfind("entering function get_daisychain_elements\n", 0), 0u) << text;
    EXPECT_NE(text.find("     moved to idle    state...\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Found  2 Chip in Daisy Chain:\n\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    device  1 = zanKMR4210\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    device  2 = zanKMR5110\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nleaving  function get_daisychain_elements\n"), std::string::npos) << text;

    // Switched off again: the next scan adds nothing.
    engine.set_trace_stream(nullptr);
    ASSERT_EQ(engine.get_daisychain_elements(), 0);
    EXPECT_EQ(trace.str(), text);
}

}  // namespace
}  // namespace torvex
