// The IEEE 1149.1 side: the TAP state table, Test-Logic-Reset from anywhere, IDCODE and bypass after
// reset, the ISP code behind "verify bscan id", flow-through as a zero-length path, and an array row
// programmed and read in Run-Test/Idle.
#include <gtest/gtest.h>

#include <string>

#include "boards.h"
#include "isp_steps.h"
#include "wire.h"

namespace torvex::sim::testing {
namespace {

constexpr std::uint8_t kBypass = 0b11111, kBscanId = 0b10101;

struct TapCase {
    const char* state;
    const char* path;  // TMS levels from Test-Logic-Reset
    const char* next_on_low;
    const char* next_on_high;
};

// The controller's state diagram.
const TapCase kTapCases[] = {
    {"Test-Logic-Reset", "", "Run-Test/Idle", "Test-Logic-Reset"},
    {"Run-Test/Idle", "0", "Run-Test/Idle", "Select-DR-Scan"},
    {"Select-DR-Scan", "01", "Capture-DR", "Select-IR-Scan"},
    {"Capture-DR", "010", "Shift-DR", "Exit1-DR"},
    {"Shift-DR", "0100", "Shift-DR", "Exit1-DR"},
    {"Exit1-DR", "0101", "Pause-DR", "Update-DR"},
    {"Pause-DR", "01010", "Pause-DR", "Exit2-DR"},
    {"Exit2-DR", "010101", "Shift-DR", "Update-DR"},
    {"Update-DR", "01011", "Run-Test/Idle", "Select-DR-Scan"},
    {"Select-IR-Scan", "011", "Capture-IR", "Test-Logic-Reset"},
    {"Capture-IR", "0110", "Shift-IR", "Exit1-IR"},
    {"Shift-IR", "01100", "Shift-IR", "Exit1-IR"},
    {"Exit1-IR", "01101", "Pause-IR", "Update-IR"},
    {"Pause-IR", "011010", "Pause-IR", "Exit2-IR"},
    {"Exit2-IR", "0110101", "Shift-IR", "Update-IR"},
    {"Update-IR", "011011", "Run-Test/Idle", "Select-DR-Scan"},
};

void walk(Wire& wire, std::string_view tms) {
    for (char c : tms) wire.clock(c == '1', false);
}

TEST(TapTest, EveryStateAndTmsLevelFollowTheStateTable) {
    for (const TapCase& c : kTapCases) {
        for (bool tms : {false, true}) {
            auto board = board_of({"4210", "5110QN"}, ChainOperation::jtag);
            Wire wire(*board);
            walk(wire, "11111");
            walk(wire, c.path);
            ASSERT_EQ(board->device_state(1), c.state);
            wire.clock(tms, false);
            EXPECT_EQ(board->device_state(1), tms ? c.next_on_high : c.next_on_low) << c.state << " TMS " << tms;
            EXPECT_EQ(board->device_state(2), board->device_state(1));
        }
    }
}

TEST(TapTest, FiveTmsHighClocksResetFromEveryState) {
    for (const TapCase& c : kTapCases) {
        auto board = board_of({"5110QN"}, ChainOperation::jtag);
        Wire wire(*board);
        walk(wire, c.path);
        walk(wire, "11111");
        EXPECT_EQ(board->device_state(1), "Test-Logic-Reset") << c.state;
    }
}

TEST(TapTest, AfterResetIdcodeOrBypassFillTheDataPath) {
    auto board = board_of({"4210", "5110QN", "5120"}, ChainOperation::jtag);
    Wire wire(*board);
    walk(wire, "111110100");                           // to Shift-DR
    EXPECT_EQ(wire.read_bits(1, true), 0u);            // position 3 in bypass captured 0
    EXPECT_EQ(wire.read_bits(32, true), 0x1A7C5111u);  // the identification register, least significant first
    EXPECT_EQ(wire.read_bits(1, true), 0u);            // position 1 in bypass
    EXPECT_EQ(wire.read_bits(8, true), 0xFFu);         // the ones shifted in at TDI
    walk(wire, "1");
    EXPECT_TRUE(wire.sdo());  // TDO reads 1 when not shifting
}

TEST(TapTest, IspenHighHoldsTestLogicResetAndTdoHigh) {
    auto board = board_of({"5110QN"}, ChainOperation::jtag);
    Wire wire(*board);
    walk(wire, "111110100");
    ASSERT_EQ(board->device_state(1), "Shift-DR");
    EXPECT_TRUE(wire.sdo());  // IDCODE bit 0
    board->write(kData, 0x18);
    EXPECT_EQ(board->device_state(1), "Test-Logic-Reset");
    for (std::uint8_t v : {0x18, 0x1A, 0x18}) board->write(kData, v);  // clocks while released
    EXPECT_EQ(board->device_state(1), "Test-Logic-Reset");
    EXPECT_NE(board->read(kStatus) & 0x40, 0);
}

// Loads one instruction per device (position 1 last in the list) and returns to Run-Test/Idle.
void load_ir(Wire& wire, const std::vector<std::uint8_t>& farthest_first) {
    walk(wire, "1100");
    for (std::size_t i = 0; i < farthest_first.size(); ++i)
        wire.shift_bits(farthest_first[i], 5, i + 1 == farthest_first.size());
    walk(wire, "10");
}

// Shifts a data path and returns to Run-Test/Idle; returns what TDO showed.
std::vector<std::uint8_t> shift_dr(Wire& wire, const std::vector<std::uint8_t>& bits) {
    walk(wire, "100");
    auto seen = wire.exchange(bits, true);
    walk(wire, "10");
    return seen;
}

TEST(TapTest, BscanIdShowsTheIspCodeAndFlowThroughIsZeroLength) {
    auto board = board_of({"4210", "5110QN", "5120"}, ChainOperation::jtag);
    Wire wire(*board);
    walk(wire, "111110");
    load_ir(wire, {kBscanId, kFlowThru, kBypass});
    walk(wire, "100");                        // Shift-DR
    EXPECT_EQ(wire.read_bits(8, true), 18u);  // zanKMR5120's ISP code
    EXPECT_EQ(wire.read_bits(1, true), 0u);   // then at once the bypass cell of position 1
    EXPECT_EQ(wire.read_bits(4, true), 0xFu);
}

// A data path for position 2 of two devices: its bits, then the bypass cell of position 1.
std::vector<std::uint8_t> concat_bypass(std::vector<std::uint8_t> bits) {
    bits.push_back(0);
    return bits;
}

TEST(TapTest, ARowProgrammedInRunTestIdleReadsBackAndAShortPulseIsReported) {
    auto board = board_of({"4210", "5110QN"}, ChainOperation::jtag);
    Wire wire(*board);
    walk(wire, "111110");
    const auto row = pattern(40, 17);
    load_ir(wire, {kAddress, kBypass});
    shift_dr(wire, concat_bypass(one_hot(102, 4)));
    load_ir(wire, {kDataShift, kBypass});
    shift_dr(wire, concat_bypass(row));
    load_ir(wire, {kProgramEven, kBypass});
    wire.clock(false, false);
    board->wait_ms(79);   // one short of the part's 80 ms
    walk(wire, "10110");  // leave Run-Test/Idle, back through an empty data scan
    ASSERT_EQ(board->events().size(), 1u);
    EXPECT_EQ(board->events()[0].kind, BoardEventKind::short_program_pulse);
    EXPECT_EQ(board->events()[0].position, 2);
    load_ir(wire, {kProgramEven, kBypass});
    wire.clock(false, false);
    board->wait_ms(80);
    walk(wire, "10110");

    load_ir(wire, {kVerifyEvenLow, kBypass});
    wire.clock(false, false);
    load_ir(wire, {kDataShift, kBypass});
    auto seen = shift_dr(wire, std::vector<std::uint8_t>(41, 1));
    EXPECT_EQ(std::vector<std::uint8_t>(seen.begin(), seen.begin() + 40), row);
    const auto fuses = board->description().devices[1].fuses;
    for (std::size_t c = 0; c < 40; ++c) ASSERT_EQ(fuses[2 * 4 * 40 + c], row[c]) << c;
}

}  // namespace
}  // namespace torvex::sim::testing
