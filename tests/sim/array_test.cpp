// Fuse arrays driven by hand through the ISP chain: which fuses a row shift programs for each family,
// what verifies read back, pulse widths, erase, the security fuse, weak fuses and the non-ISP variant.
#include <gtest/gtest.h>

#include "boards.h"
#include "catalog/device_table.h"
#include "isp_steps.h"
#include "tests/support/case_name.h"
#include "wire.h"

namespace torvex::sim::testing {
namespace {

// The lowest bit comes first, so index 0 is bit 0: bits_of(5, 6) gives 1 0 1 0 0 0. The address
// fields and the ID check below depend on this order.
std::vector<std::uint8_t> bits_of(std::uint64_t value, int n) {
    std::vector<std::uint8_t> bits;
    for (int i = 0; i < n; ++i) bits.push_back(static_cast<std::uint8_t>((value >> i) & 1u));
    return bits;
}

// The first vector is taken by value and extended, so the caller's own copy stays as it was and
// calls can be nested.
std::vector<std::uint8_t> concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A zanKMR row write and read-back at address `address` (1 = first row) of the device at `position`.
struct KmrDriver {
    // Held by reference: the board must outlive the driver. Pulses are given its address along
    // with their width.
    SimulatedBoard& board;
    // The wire must stay declared before the steps that are built on it, because members are
    // initialised in the order of their declaration.
    Wire wire;
    IspSteps isp;
    // Counted from 1 along the chain, which is why lookups in the device list subtract 1.
    int position;
    int rows, row_bits;

    // The row count and row width come from the device table entry of the chosen position, so the
    // same driver fits each zanKMR part used here. The chain is started at once, and a test can
    // address and load straight after construction.
    KmrDriver(SimulatedBoard& b, int chain_length, int pos)
        : board(b),
          wire(b),
          isp(wire, chain_length),
          position(pos),
          rows(device_row(b.description().devices[static_cast<std::size_t>(pos - 1)].table_row).rows),
          row_bits(device_row(b.description().devices[static_cast<std::size_t>(pos - 1)].table_row).row_bits) {
        isp.start();
    }
    // The address register has one cell per row and is loaded with a single 1, so address 3 sets
    // cell 2. Address 0 gives index -1, which the tests use to select no row.
    void address(int a) {
        isp.execute(kAddress, position);
        isp.move(one_hot(rows, a - 1));
    }
    // This only fills the data register. The fuses change with a later program() call, whose op
    // decides where the bits go.
    void load(const std::vector<std::uint8_t>& bits) {
        isp.execute(kDataShift, position);
        isp.move(bits);
    }
    void program(std::uint8_t op, std::uint32_t ms) { isp.pulse(op, ms, position, &board); }
    // The verify pulse, with a width of 0, loads the selected row into the data register. The
    // register is then selected and shifted out while ones go in, so a second verify needs its own
    // pulse. The returned bits are in shift order, as load() takes them.
    std::vector<std::uint8_t> verify(std::uint8_t op) {
        isp.pulse(op, 0, position, &board);
        isp.execute(kDataShift, position);
        return isp.move(std::vector<std::uint8_t>(static_cast<std::size_t>(row_bits), 1));
    }
};

// The result refers into the description passed in, so that description must stay alive while the
// device is used.
const DeviceDescription& device_at(const BoardDescription& d, int position) {
    return d.devices[static_cast<std::size_t>(position - 1)];
}

TEST(KmrArrayTest, EvenAndOddHalvesOfARowLandOnTheirFuses) {
    auto board = board_of({"4210", "5110"});  // position 2: zanKMR5110, 40 row bits, 102 rows
    KmrDriver kmr(*board, 2, 2);
    const auto even = pattern(40, 11), odd = pattern(40, 12);
    kmr.address(3);
    kmr.load(even);
    kmr.program(kProgramEven, 40);
    kmr.load(odd);
    kmr.program(kProgramOdd, 40);
    const BoardDescription now = board->description();
    // Each row owns 80 fuses here, the even half before the odd half. Address 3 is row index 2, so
    // the even bits belong at 160 to 199 and the odd bits at 200 to 239.
    for (int c = 0; c < 40; ++c) {
        EXPECT_EQ(device_at(now, 2).fuses[static_cast<std::size_t>(2 * 2 * 40 + c)], even[static_cast<std::size_t>(c)])
            << c;
        EXPECT_EQ(device_at(now, 2).fuses[static_cast<std::size_t>(5 * 40 + c)], odd[static_cast<std::size_t>(c)]) << c;
    }
    EXPECT_EQ(kmr.verify(kVerifyEvenLow), even);
    EXPECT_EQ(kmr.verify(kVerifyOddHigh), odd);
    // The next row was never programmed and must still read as erased ones, which shows that the
    // pulses reached only the addressed row.
    kmr.address(4);
    EXPECT_EQ(kmr.verify(kVerifyEvenLow), std::vector<std::uint8_t>(40, 1));
    for (std::uint8_t fuse : device_at(now, 1).fuses) ASSERT_EQ(fuse, 1);  // the flow-through device kept its array
}

// A programmed fuse reads 0 and wins over an erased one. With two rows selected, a column
// therefore reads 1 only where both rows hold a 1.
TEST(KmrArrayTest, NoRowAddressedReadsOnesAndTwoRowsReadTheirAnd) {
    auto board = board_of({"5110"});
    KmrDriver kmr(*board, 1, 1);
    const auto a = pattern(40, 1), b = pattern(40, 2);
    kmr.address(1);
    kmr.load(a);
    kmr.program(kProgramEven, 40);
    kmr.address(2);
    kmr.load(b);
    kmr.program(kProgramEven, 40);
    // address() can set only one cell, so the register is shifted by hand here with cells 0 and 1
    // set, for rows 1 and 2.
    kmr.isp.execute(kAddress);
    auto both = one_hot(102, 0);
    both[1] = 1;
    kmr.isp.move(both);
    std::vector<std::uint8_t> expected(40);
    for (std::size_t c = 0; c < 40; ++c) expected[c] = a[c] & b[c];
    EXPECT_EQ(kmr.verify(kVerifyEvenHigh), expected);
    kmr.address(0);  // all zeros: no row
    EXPECT_EQ(kmr.verify(kVerifyEvenLow), std::vector<std::uint8_t>(40, 1));
}

// The erase flag picks which table width is tested and which event kind a short pulse must leave.
struct PulseCase {
    const char* model;
    std::uint8_t action;
    bool erase;
};

class PulseWidthTest : public ::testing::TestWithParam<PulseCase> {};

// The width comes from the device table, so the limit is tested exactly: width - 1 must do nothing
// and width must work. The two runs use the same op, address and data, and the pulse length is the
// only difference.
TEST_P(PulseWidthTest, OneMillisecondShortChangesNothingAndIsReported) {
    const PulseCase& c = GetParam();
    auto board = board_of({c.model});
    const DeviceEntry& entry = device_row(*find_row_by_model(c.model));
    const std::uint32_t width = c.erase ? entry.erase_pulse_ms : entry.program_pulse_ms;
    KmrDriver kmr(*board, 1, 1);
    // Erasing an array that is already erased changes nothing, so the final check could not tell a
    // working erase from an ignored one. Zeros in row 1 make the difference visible.
    if (c.erase) {  // something to erase first
        kmr.address(1);
        kmr.load(std::vector<std::uint8_t>(static_cast<std::size_t>(kmr.row_bits), 0));
        kmr.program(kProgramEven, entry.program_pulse_ms);
    }
    const std::vector<std::uint8_t> before = board->description().devices[0].fuses;
    // The loaded bits are zeros because programming ones would leave the fuses as they are, even
    // at full width.
    kmr.address(2);
    kmr.load(std::vector<std::uint8_t>(static_cast<std::size_t>(kmr.row_bits), 0));
    kmr.program(c.action, width - 1);
    EXPECT_EQ(board->description().devices[0].fuses, before);
    // Exactly one event also shows that the full-width preparation of the erase cases was not
    // reported.
    ASSERT_EQ(board->events().size(), 1u);
    EXPECT_EQ(board->events()[0].kind,
              c.erase ? BoardEventKind::short_erase_pulse : BoardEventKind::short_program_pulse);
    EXPECT_EQ(board->events()[0].position, 1);
    // Nothing is loaded again: the address and the data must have survived the short pulse for the
    // program cases to succeed.
    kmr.program(c.action, width);  // the full width takes
    EXPECT_NE(board->description().devices[0].fuses, before);
    EXPECT_EQ(board->events().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Widths, PulseWidthTest,
                         ::testing::Values(PulseCase{"4210", kProgramEven, false},
                                           PulseCase{"4210X", kProgramOdd, false}, PulseCase{"5110", kBulkErase, true},
                                           PulseCase{"4220", kEraseAll, true}),
                         [](const auto& info) { return torvex::test::case_name(info.index, info.param.model); });

TEST(KmrArrayTest, SecurityFuseHidesTheArrayButNotTheUesUntilAnErase) {
    auto board = board_of({"4210"});  // 80 row bits, 80 UES bits
    KmrDriver kmr(*board, 1, 1);
    const auto row = pattern(80, 5), ues = pattern(80, 6);
    kmr.address(1);
    kmr.load(row);
    kmr.program(kProgramEven, 40);
    // The row and the UES are both 80 bits wide and pass through the same data register. Only the
    // op of the pulse that follows tells them apart.
    kmr.load(ues);
    kmr.program(kProgramUes, 40);
    kmr.program(kProgramSecurity, 40);
    EXPECT_TRUE(board->description().devices[0].security);
    for (std::uint8_t op : {kVerifyEvenLow, kVerifyEvenHigh, kVerifyOddLow, kVerifyOddHigh})
        EXPECT_EQ(kmr.verify(op), std::vector<std::uint8_t>(80, 0)) << int(op);
    // Without the security fuse an empty address reads ones, so zeros here show that the fuse
    // hides the array whatever row is selected.
    kmr.address(0);
    EXPECT_EQ(kmr.verify(kVerifyEvenLow), std::vector<std::uint8_t>(80, 0));
    EXPECT_EQ(kmr.verify(kVerifyUes), ues);
    kmr.program(kBulkErase, 160);  // the global erase keeps the UES
    EXPECT_FALSE(board->description().devices[0].security);
    kmr.address(1);
    EXPECT_EQ(kmr.verify(kVerifyEvenLow), std::vector<std::uint8_t>(80, 1));
    EXPECT_EQ(kmr.verify(kVerifyUes), ues);
    // Unlike the bulk erase, this op takes the UES with it, and the UES then reads as erased ones.
    kmr.program(kEraseAll, 160);
    EXPECT_EQ(kmr.verify(kVerifyUes), std::vector<std::uint8_t>(80, 1));
}

TEST(KmrArrayTest, WeakFuseReadsRightAtTheLowLevelAndWrongAtTheHigh) {
    BoardDescription description = chain_of({"5110"});
    // Address 2 is row index 1, whose even half starts at 2 x 1 x 40 = 80, so column 7 is fuse 87.
    // The fuse is marked before the board is built from the description.
    description.devices[0].weak_fuses = {2 * 40 + 7};  // row 2, even half, column 7
    SimulatedBoard board(description);
    KmrDriver kmr(board, 1, 1);
    kmr.address(2);
    kmr.load(std::vector<std::uint8_t>(40, 0));
    kmr.program(kProgramEven, 40);
    auto low = kmr.verify(kVerifyEvenLow);
    auto high = kmr.verify(kVerifyEvenHigh);
    EXPECT_EQ(low, std::vector<std::uint8_t>(40, 0));
    // All 40 fuses are programmed and should read 0. At the high level the weak one alone still
    // reads 1, so comparing the two levels finds its column.
    std::vector<std::uint8_t> expected(40, 0);
    expected[7] = 1;
    EXPECT_EQ(high, expected);
}

// With a single half, a row is 640 fuses in sequence and address 2 starts at fuse 640. The odd
// pulse is given zeros, so if it reached any fuse the row pattern or the ones of row 1 would be
// damaged.
TEST(KmrArrayTest, SingleHalfPartProgramsItsWholeRowAndHasNoOddHalf) {
    auto board = board_of({"6320X"});  // 640 row bits, 248 rows
    KmrDriver kmr(*board, 1, 1);
    const auto row = pattern(640, 9);
    kmr.address(2);
    kmr.load(row);
    kmr.program(kProgramEven, 80);
    kmr.load(std::vector<std::uint8_t>(640, 0));
    kmr.program(kProgramOdd, 80);
    const auto fuses = board->description().devices[0].fuses;
    for (std::size_t c = 0; c < 640; ++c) ASSERT_EQ(fuses[640 + c], row[c]) << c;
    for (std::size_t n = 0; n < 640; ++n) ASSERT_EQ(fuses[n], 1) << n;
    EXPECT_EQ(kmr.verify(kVerifyEvenLow), row);
    // An odd verify loads nothing: the register keeps the zeros shifted in before it.
    kmr.load(std::vector<std::uint8_t>(640, 0));
    EXPECT_EQ(kmr.verify(kVerifyOddLow), std::vector<std::uint8_t>(640, 0));
}

TEST(KmrArrayTest, AtPowerUpNoRowIsAddressed) {
    BoardDescription description = chain_of({"4210"});
    for (std::size_t c = 0; c < 80; ++c) description.devices[0].fuses[c] = 0;  // row 1, even half, programmed
    SimulatedBoard board(description);
    KmrDriver kmr(board, 1, 1);
    // Row 1 holds zeros from the start and no address has been shifted yet. Ones here mean that no
    // row is selected, not even the first.
    EXPECT_EQ(kmr.verify(kVerifyEvenLow), std::vector<std::uint8_t>(80, 1));
    kmr.address(1);
    EXPECT_EQ(kmr.verify(kVerifyEvenLow), std::vector<std::uint8_t>(80, 0));
}

TEST(KmrArrayTest, NonIspVariantAnswersItsIdAsSignatureAndIgnoresProgramming) {
    BoardDescription description = chain_of({"4210"});
    description.devices[0].non_isp = true;
    SimulatedBoard board(description);
    KmrDriver kmr(board, 1, 1);
    const std::vector<std::uint8_t> signature = kmr.verify(kVerifyUes);
    // UES bits 0..31 sit in cells 0..79 from cell 80 - 80 = 0 on; the ID value is their low 32 bits.
    EXPECT_EQ(std::vector<std::uint8_t>(signature.begin(), signature.begin() + 32), bits_of(0x0A7C4211, 32));
    // Above the 32 ID bits the other 48 signature cells read as erased ones.
    EXPECT_EQ(std::vector<std::uint8_t>(signature.begin() + 32, signature.end()), std::vector<std::uint8_t>(48, 1));
    kmr.address(1);
    kmr.load(std::vector<std::uint8_t>(80, 0));
    kmr.program(kProgramEven, 40);
    const BoardDescription after = board.description();
    for (std::uint8_t fuse : after.devices[0].fuses) ASSERT_EQ(fuse, 1);
    // The refused pulse leaves a trace in the event list. The list is checked for being non-empty
    // first because back() on an empty one is undefined.
    ASSERT_FALSE(board.events().empty());
    EXPECT_EQ(board.events().back().kind, BoardEventKind::programming_ignored);
}

TEST(UserCodeTest, UserCodeSitsBetweenFillersOfTheFortyCellRegister) {
    auto board = board_of({"5110QN"});
    KmrDriver kmr(*board, 1, 1);
    const std::uint32_t code = 0x5A3CC3A5u;
    std::vector<std::uint8_t> reg(40, 0);  // fillers shifted as 0: they must not be stored
    // Each byte of the code sits in ten cells, with a filler before and after it. Bit 0 goes to
    // cell 1, bit 7 to cell 8, bit 8 to cell 11 and bit 31 to cell 38.
    for (int b = 0; b < 32; ++b) reg[static_cast<std::size_t>(1 + b + 2 * (b / 8))] = (code >> b) & 1u;
    kmr.load(reg);
    kmr.program(kProgramUserCode, 80);
    const auto fuses = board->description().devices[0].fuses;
    // The user code follows the array, which takes 102 rows x 80 fuses = 8160.
    for (int b = 0; b < 32; ++b) EXPECT_EQ(fuses[static_cast<std::size_t>(8160 + b)], (code >> b) & 1u) << b;
    // As fuse files write it: user-code bit 0 the top bit of the first digit (0x5A3CC3A5 bit-reversed).
    EXPECT_EQ(ues_hex(board->description().devices[0]), "A5C33C5A");
    // The fillers went in as 0 but must read back as 1, since they have no fuse behind them. Only
    // the 32 code cells return what was shifted.
    std::vector<std::uint8_t> expected = reg;
    for (int filler : {0, 9, 10, 19, 20, 29, 30, 39}) expected[static_cast<std::size_t>(filler)] = 1;
    EXPECT_EQ(kmr.verify(kVerifyUserCode), expected);
}

// zanTRV: one 138-cell shift holds 132 data cells and the 6-bit address.
TEST(TrvArrayTest, RowArchitectureUesAndSecurityRowsLandOnTheirFuses) {
    auto board = board_of({"4210", "26M08"});
    Wire wire(*board);
    IspSteps isp(wire, 2);
    isp.start();
    const auto data = pattern(132, 21);
    // The data goes in first and the address last, low bit first. Array, UES and security rows all
    // use the same op, and the address alone decides where the bits land.
    auto program_row = [&](std::uint32_t address, const std::vector<std::uint8_t>& bits) {
        isp.execute(kDataShift, 2);
        isp.move(concat(bits, bits_of(address, 6)));
        isp.pulse(kProgramEven, 40, 2, board.get());
    };
    program_row(5, data);
    const auto ues = pattern(64, 22);
    // The UES fills only 64 of the 132 data cells, so the other 68 are padded with ones, the value
    // that programs nothing.
    program_row(44, concat(ues, std::vector<std::uint8_t>(68, 1)));
    const auto arch = pattern(20, 23);
    // The architecture bits have their own register and no address. The pulse is the same op as
    // for rows, so the register shifted before it decides what is written.
    isp.execute(kArchitecture, 2);
    isp.move(arch);
    isp.pulse(kProgramEven, 40, 2, board.get());
    const auto fuses = board->description().devices[1].fuses;
    // Here the fuses of one row are not neighbours: data cell t lies at 44 x t + address, so cell
    // 1 of row 5 is fuse 49. The 132 x 44 = 5808 array fuses are followed by 20 architecture fuses
    // and then, from 5828, by the UES.
    for (std::size_t t = 0; t < 132; ++t) ASSERT_EQ(fuses[44 * t + 5], data[t]) << t;
    for (std::size_t j = 0; j < 64; ++j) ASSERT_EQ(fuses[5828 + j], ues[j]) << j;
    // The architecture fuses are swapped in pairs: cell 0 lands on 5809 and cell 1 on 5808.
    for (std::size_t t = 0; t < 20; ++t) ASSERT_EQ(fuses[5808 + (t ^ 1)], arch[t]) << t;

    // Read row 5 back: shift the address alone (it lands in the top cells), verify, unload 132 bits.
    auto read_row = [&](std::uint32_t address) {
        // The data register has to be selected again after the verify pulse before it can be
        // unloaded. All 138 cells are shifted out and the last 6, the address, are dropped.
        isp.execute(kDataShift, 2);
        isp.move(bits_of(address, 6));
        isp.pulse(kVerifyEvenLow, 0, 2, board.get());
        isp.execute(kDataShift, 2);
        auto seen = isp.move(std::vector<std::uint8_t>(138, 1));
        return std::vector<std::uint8_t>(seen.begin(), seen.begin() + 132);
    };
    EXPECT_EQ(read_row(5), data);
    EXPECT_EQ(read_row(43), std::vector<std::uint8_t>(132, 1));
    // Only the first 64 cells of this row are compared, since the rest is padding.
    auto ues_row = read_row(44);
    EXPECT_EQ(std::vector<std::uint8_t>(ues_row.begin(), ues_row.begin() + 64), ues);

    // The security row takes the fuse but reads all ones, and the array stays readable.
    isp.execute(kDataShift, 2);
    isp.move(concat(std::vector<std::uint8_t>(132, 0), bits_of(61, 6)));
    isp.pulse(kProgramEven, 40, 2, board.get());
    EXPECT_TRUE(board->description().devices[1].security);
    EXPECT_EQ(read_row(61), std::vector<std::uint8_t>(132, 1));
    EXPECT_EQ(read_row(5), data);
}

// zanWXS: 24 cells: five ones, eleven fuses, 1 1, the row address, 0 0 (or UES halves, or architecture rows).
TEST(WxsArrayTest, RowsUesHalvesAndArchitectureRowsLandOnTheirFuses) {
    auto board = board_of({"WXS07"});
    Wire wire(*board);
    IspSteps isp(wire, 1);
    isp.start();
    // The three kinds of row below share this one sequence. Each argument must be exactly 24 cells
    // long for the address to end up in its place.
    auto program = [&](const std::vector<std::uint8_t>& cells) {
        isp.execute(kDataShift);
        isp.move(cells);
        isp.pulse(kProgramEven, 40, 1, board.get());
    };
    // The parts add up to 5 + 11 + 2 + 4 + 2 = 24 cells. Only the eleven in the middle belong to
    // fuses, and the row number takes four cells, low bit first.
    auto row_shift = [&](std::uint32_t n, const std::vector<std::uint8_t>& eleven) {
        return concat(concat(concat(std::vector<std::uint8_t>(5, 1), eleven), {1, 1}), concat(bits_of(n, 4), {0, 0}));
    };
    const auto row7 = pattern(11, 31), ues_half = pattern(16, 32), arch2 = pattern(22, 33);
    program(row_shift(7, row7));
    program(concat(concat(ues_half, {1, 1}), concat(bits_of(12, 4), {0, 0})));
    // An architecture row fills 22 cells with fuses and ends in a two-bit row number, in the place
    // where the other kinds of row shift 0 0.
    program(concat(arch2, bits_of(2, 2)));
    const auto fuses = board->description().devices[0].fuses;
    // Array rows are stored one after another, so row 7 starts at 7 x 11 = 77.
    for (std::size_t c = 0; c < 11; ++c) ASSERT_EQ(fuses[77 + c], row7[c]) << c;
    for (std::size_t c = 0; c < 16; ++c) ASSERT_EQ(fuses[137 + c], ues_half[c]) << c;
    for (std::size_t c = 0; c < 22; ++c) ASSERT_EQ(fuses[175 + c], arch2[c]) << c;
    // The ranges above are known to be right, so if the whole device holds just as many zeros as
    // the three patterns together, no other fuse was programmed.
    std::size_t programmed = 0;
    for (std::uint8_t f : fuses) programmed += f == 0;
    std::size_t expected = 0;
    for (const auto* v : {&row7, &ues_half, &arch2})
        for (std::uint8_t b : *v) expected += b == 0;
    EXPECT_EQ(programmed, expected);  // nothing else changed

    // A read keeps the shifted non-fuse cells and loads the fuse cells.
    isp.execute(kDataShift);
    // Ones go into the fuse cells, so the row's zeros can only come from the array. The fixed
    // cells and the address must come back just as they were shifted.
    isp.move(row_shift(7, std::vector<std::uint8_t>(11, 1)));
    isp.pulse(kVerifyEvenLow, 0, 1, board.get());
    isp.execute(kDataShift);
    EXPECT_EQ(isp.move(std::vector<std::uint8_t>(24, 0)), row_shift(7, row7));
}

}  // namespace
}  // namespace torvex::sim::testing
