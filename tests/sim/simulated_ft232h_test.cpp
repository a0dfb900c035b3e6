// The simulated FT232H driven with MPSSE bytes written by hand: the IDCODE read through it equals the one
// read on the board's own port, a short read comes back in the top bits, an unknown opcode is answered
// 0xFA and the opcode, nISPEN and nTRST reach the board, answers wait for 0x87 or the latency timer, and
// a host that asks more answers than the receive FIFO holds, without reading, hangs its USB write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boards.h"
#include "sim/ftdi/simulated_ft232h.h"
#include "tests/support/case_name.h"
#include "wire.h"

namespace torvex::sim::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The pins: TCK, TDI, TMS, nISPEN, nTRST outputs; all but nISPEN / nTRST low. A pin read of them shows
// ADBUS6 and 7 high (inputs, pulled up) and TDO: a zanKMR4210 in ISP idle shows SDO high (the first bit of
// its identification register).
const Bytes kPinsIspAsserted = {0x80, 0x20, 0x3B};  // nISPEN low, nTRST high
constexpr std::uint8_t kIspPinsRead = 0xE4;
const Bytes kPinsJtagRunning = {0x80, 0x30, 0x3B};  // nTRST high: the TAPs run
const Bytes kTapReset = {0x4B, 0x04, 0x1F};         // five TMS-high clocks
const Bytes kResetToShiftDr = {0x4B, 0x03, 0x02};   // TMS 0,1,0,0: Run-Test/Idle .. Shift-DR

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Everything the chip sent within `wait_ms`.
Bytes read_all(SimulatedFt232h& chip, int wait_ms = 1) {
    Bytes got, buffer(8192);
    for (;;) {
        auto n = chip.read(buffer, wait_ms);
        EXPECT_TRUE(n) << n.error();
        if (!n || *n == 0) return got;
        got.insert(got.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*n));
    }
}

std::uint32_t little_endian(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// The reference: the IDCODE as the board's own port shows it.
std::uint32_t idcode_on_the_port() {
    auto board = board_of({"5110QN"}, ChainOperation::jtag);
    Wire wire(*board);
    for (const char tms : std::string("111110100")) wire.clock(tms == '1', false);
    return static_cast<std::uint32_t>(wire.read_bits(32));
}

TEST(SimulatedFt232h, ReadsTheIdcodeTheBoardsPortShowsInBytesAndInTopBits) {
    auto board = board_of({"5110QN"}, ChainOperation::jtag);
    SimulatedFt232h chip(*board);
    // 4 bytes read LSB first, then again after a reset: 3 bits (the top 3 of their byte) and 29.
    ASSERT_TRUE(chip.write(join({kPinsJtagRunning,
                                 kTapReset,
                                 kResetToShiftDr,
                                 {0x39, 0x03, 0x00, 0, 0, 0, 0},
                                 kTapReset,
                                 kResetToShiftDr,
                                 {0x3B, 0x02, 0x00},
                                 {0x87}})));
    const Bytes got = read_all(chip);
    ASSERT_EQ(got.size(), 5u);
    const std::uint32_t want = idcode_on_the_port();
    EXPECT_EQ(little_endian(got, 0), want);
    EXPECT_EQ(got[4] >> 5, want & 7u) << "a read of 3 bits fills the top 3 bits";
    EXPECT_EQ(got[4] & 0x1F, (got[3] >> 3) & 0x1F) << "below them, what the shift register held";
}

struct BadCase {
    const char* name;
    Bytes commands;
    Bytes answer;
};

class SimulatedFt232hOpcodes : public ::testing::TestWithParam<BadCase> {};

TEST_P(SimulatedFt232hOpcodes, AreAnsweredAsTheChipDoes) {
    auto board = board_of({"4210"});
    SimulatedFt232h chip(*board);
    ASSERT_TRUE(chip.write(GetParam().commands));
    EXPECT_EQ(read_all(chip), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SimulatedFt232hOpcodes,
    ::testing::Values(BadCase{"sync probe", {0xAA, 0x87}, {0xFA, 0xAA}},
                      // Parsing goes on after the unknown opcode: the pin reads on either side are answered.
                      BadCase{"parsing goes on",
                              join({kPinsIspAsserted, {0x81, 0xAB, 0x81, 0x87}}),
                              {kIspPinsRead, 0xFA, 0xAB, kIspPinsRead}},
                      // TMS an input (pulled down), nISPEN and nTRST inputs (pulled up).
                      BadCase{"TDO written as an output reads as driven", {0x80, 0x04, 0x07, 0x81, 0x87}, {0xF4}},
                      BadCase{"setup commands answer nothing", {0x8A, 0x97, 0x8D, 0x85, 0x86, 0x04, 0x00, 0x87}, {}},
                      BadCase{"an edge form it does not model", {0x38, 0x87}, {0xFA, 0x38}}),
    [](const auto& info) { return test::case_name(info.index, info.param.name); });

// nISPEN (ADBUS4) holds an ISP board, nTRST (ADBUS5) a JTAG board: clocks reach the devices only while
// the line lets them work.
TEST(SimulatedFt232h, NispenAndNtrstReachTheBoard) {
    struct Case {
        ChainOperation chain;
        Bytes pins;
        bool clocks_reach;
    };
    for (const Case& c :
         {Case{ChainOperation::isp, {0x80, 0x30, 0x3B}, false}, Case{ChainOperation::isp, kPinsIspAsserted, true},
          Case{ChainOperation::jtag, {0x80, 0x10, 0x3B}, false}, Case{ChainOperation::jtag, kPinsJtagRunning, true},
          Case{ChainOperation::isp, {0x80, 0x00, 0x0B}, false}}) {
        auto board = board_of({"4210"}, c.chain);
        SimulatedFt232h chip(*board);
        ASSERT_TRUE(chip.write(join({c.pins, {0x8E, 0x03}})));
        EXPECT_EQ(board->clocks(), c.clocks_reach ? 4u : 0u) << static_cast<int>(c.pins[1]);
        EXPECT_EQ(chip.counts().clocks, 4u);
    }
}

TEST(SimulatedFt232h, AnswersWithout87WaitForTheLatencyTimer) {
    auto board = board_of({"4210"});
    SimulatedFt232h chip(*board, {.latency_ms = 16});
    ASSERT_TRUE(chip.write(join({kPinsIspAsserted, {0x81}})));
    const std::uint64_t start = board->virtual_time_us();
    EXPECT_EQ(read_all(chip, 5), Bytes{}) << "within 5 ms nothing comes";
    EXPECT_EQ(read_all(chip, 20), Bytes{kIspPinsRead}) << "the latency timer sends it";
    EXPECT_GE(board->virtual_time_us() - start, 16'000u);
}

// 2048 answer bytes asked at once with a 1 KB FIFO: the command cannot run and the 2 KB behind it do not
// fit the chip's command buffer, so the write never finishes. Cut at the FIFO and read in between, the
// same reads go through.
TEST(SimulatedFt232h, AHostThatOverAsksTheFifoHangsAndOneThatCutsDoesNot) {
    auto board = board_of({"4210"});
    SimulatedFt232h chip(*board);
    Bytes whole = {0x39, 0xFF, 0x07};
    whole.resize(3 + 2048, 0x00);
    whole.push_back(0x87);
    const auto hung = chip.write(whole);
    ASSERT_FALSE(hung);
    EXPECT_NE(hung.error().find("the USB write would never finish"), std::string::npos) << hung.error();
    EXPECT_TRUE(chip.hung());

    auto board2 = board_of({"4210"});
    SimulatedFt232h cut(*board2);
    std::size_t got = 0;
    for (int half = 0; half < 2; ++half) {
        Bytes part = {0x39, 0xFF, 0x03};
        part.resize(3 + 1024, 0x00);
        part.push_back(0x87);
        ASSERT_TRUE(cut.write(part));
        got += read_all(cut).size();
    }
    EXPECT_EQ(got, 2048u);
    EXPECT_LE(cut.counts().most_unread, 1024u);
}

struct FaultCase {
    const char* name;
    const char* faults;
    Bytes first, second;  // what the two answers of two pin reads become (nISPEN low, TDO high)
};

class SimulatedFt232hFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SimulatedFt232hFaults, LieAsTold) {
    auto board = board_of({"4210"});
    auto faults = parse_ft232h_faults(GetParam().faults);
    ASSERT_TRUE(faults) << faults.error();
    SimulatedFt232h chip(*board, {.faults = *faults});
    ASSERT_TRUE(chip.write(join({kPinsIspAsserted, {0x81, 0x81, 0x87}})));
    EXPECT_EQ(read_all(chip), GetParam().first);
    ASSERT_TRUE(chip.write(Bytes{0x81, 0x87}));
    EXPECT_EQ(read_all(chip), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Table, SimulatedFt232hFaults,
                         ::testing::Values(FaultCase{"none", "", {0xE4, 0xE4}, {0xE4}},
                                           FaultCase{"flip tdo from the second", "flip-tdo:1", {0xE4, 0xE4}, {0xE0}},
                                           FaultCase{"flip pin", "flip-pin:0", {0xE5, 0xE5}, {0xE5}},
                                           FaultCase{"short", "short:0", {0xE4}, {0xE4}},
                                           FaultCase{"late", "late:0", {}, {}}),
                         [](const auto& info) { return test::case_name(info.index, info.param.name); });

TEST(SimulatedFt232hFaults, AreReadFromTheirNamesOrRefused) {
    for (const char* bad : {"flip", "flip-tdo:", "flip-tdo:x", "bend:3", "late:-1", "short:1x"})
        EXPECT_FALSE(parse_ft232h_faults(bad)) << bad;
    const auto both = parse_ft232h_faults("flip-tdo:3,late:9");
    ASSERT_TRUE(both) << both.error();
    EXPECT_EQ(both->flip_tdo_from, 3u);
    EXPECT_EQ(both->late_answer, 9u);
    EXPECT_FALSE(both->short_answer);
}

}  // namespace
}  // namespace torvex::sim::testing
