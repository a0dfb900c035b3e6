// The bits the row routines put on the wire, read as a device sees them at each rising SCLK edge: the
// address forms of every family and the user-code register with its filler cells.
#include <gtest/gtest.h>

#include "engine/chain_driver.h"
#include "engine/device/array_access.h"
#include "port/recording_port.h"
#include "tests/engine/clock_edges.h"
#include "tests/support/case_name.h"

namespace torvex::test {
namespace {

using torvex::testing::edge_text;

constexpr int kRow4210 = 1, kRowTrv = 17, kRowWxs07 = 18, kRowUserCode = 21;

// One device of `row` at position 1, as a scan would leave the context.
struct Wire {
    Wire(int row, bool jtag) {
        EngineContext& c = context;
        c.data_port = 0x378;
        c.status_port = 0x379;
        c.chain_length = 1;
        c.chain_map[0] = static_cast<std::int8_t>(row);
        c.current_position = 1;
        c.jtag_flag = jtag ? 1 : 0;
        c.tap_state = tap::kShiftIr;
    }
    std::string edges() const { return edge_text(port); }
    RecordingPort port;
    EngineContext context;
    Trace trace;
    ChainDriver chain{port, port, context, trace};
};

struct AddressCase {
    int row;
    std::int32_t address;
    const char* edges;  // "0"/"1": SDI with MODE low; "H"/"L": MODE high
};

class AddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressTest, ShiftsTheFamilysAddressField) {
    Wire w(GetParam().row, false);
    address_generate(w.chain, GetParam().address);
    EXPECT_EQ(w.edges(), GetParam().edges);
}

// zanWXS: two ones, four address bits least significant first, two zeros; above the rows only the two
// bits of the architecture row. zanTRV: six address bits. Each closes with the move out of the shift.
INSTANTIATE_TEST_SUITE_P(InsideTheDataShift, AddressTest,
                         ::testing::Values(AddressCase{kRowWxs07, 5, "11101000H"},
                                           AddressCase{kRowWxs07, 0, "11000000H"},
                                           AddressCase{kRowWxs07, -1, "11000000H"},
                                           AddressCase{kRowWxs07, 12, "11001100H"}, AddressCase{kRowWxs07, 13, "10H"},
                                           AddressCase{kRowWxs07, 15, "11H"}, AddressCase{kRowTrv, 44, "001101H"},
                                           AddressCase{kRowTrv, 61, "101111H"}, AddressCase{kRowTrv, -1, "000000H"}),
                         [](const auto& info) { return torvex::test::case_name(info.index, info.param.edges); });

std::string kmr_pattern(int rows, int address) {
    std::string bits(static_cast<std::size_t>(rows), '0');
    if (address >= 1 && address <= rows) bits[static_cast<std::size_t>(address - 1)] = '1';
    return bits;
}

TEST(KmrAddress, OneHotThroughTheAddressRegister) {
    for (const int address : {1, 3, 96, 0, 97, -4}) {
        Wire isp(kRow4210, false);
        address_generate(isp.chain, address);
        // "address register shift" (00001 least significant first), to execute, the rows, back.
        EXPECT_EQ(isp.edges(), "10000H" + kmr_pattern(96, address) + "H") << address;

        Wire jtag(kRow4210, true);
        address_generate(jtag.chain, address);
        std::string pattern = kmr_pattern(96, address);
        pattern.back() = pattern.back() == '1' ? 'H' : 'L';  // TMS high on the last bit: Exit1-DR
        EXPECT_EQ(jtag.edges(),
                  "1000L"
                  "LL00" +
                      pattern + "LLL00")
            << address;
    }
}

// User-code bit b goes to cell 1 + b + 2 * (b / 8) of the 40-cell register; the fillers are clocked
// as zeros, and in a JTAG chain the last filler carries TMS high.
TEST(UserCode, FillerCellsAroundEachByte) {
    FuseBuffer fuses;
    fuses.fill(0x00);
    const std::uint32_t first = device_row(kRowUserCode).fuse_count;  // 8160
    const std::string code =
        "10110011"
        "01011010"
        "11110000"
        "00001111";
    for (std::uint32_t b = 0; b < 32; ++b) fuses.set(first + b, code[b] == '1');
    const std::string cells =
        "0" + code.substr(0, 8) + "00" + code.substr(8, 8) + "00" + code.substr(16, 8) + "00" + code.substr(24, 8);

    for (const bool jtag : {false, true}) {
        Wire w(kRowUserCode, jtag);
        w.context.user_code_mode = 0;
        std::uint32_t cursor = first;
        EXPECT_TRUE(write_data_to_sdi(w.chain, fuses, cursor, {.bits = 32}));
        EXPECT_EQ(cursor, first + 32);
        // "data register shift" is 00010, shifted 0, 1, 0, 0, 0.
        const std::string expected = jtag ? "0100L"
                                            "LL00" +
                                                cells + "H" + "LLL00"
                                          : "01000H" + cells + "H";
        EXPECT_EQ(w.edges(), expected) << (jtag ? "JTAG" : "ISP");
    }
}

TEST(RowData, LeadingOnesThenFusesAndTheOutFlag) {
    FuseBuffer fuses;
    fuses.fill(0xFF);
    Wire w(kRowWxs07, false);
    std::uint32_t cursor = 0;
    EXPECT_FALSE(write_data_to_sdi(w.chain, fuses, cursor, {.bits = 11, .cells_before = 5}));
    fuses.set(13, false);
    EXPECT_TRUE(write_data_to_sdi(w.chain, fuses, cursor, {.bits = 11, .cells_before = 5}));
    // zanWXS leaves the data shift open for the address: no move after the fuses.
    EXPECT_EQ(w.edges(),
              "01000H"
              "11111"
              "11111111111"
              "01000H"
              "11111"
              "11011111111");
}

TEST(FuseOrder, TrvArrayByColumnsAndArchitecturePairsSwapped) {
    const DeviceEntry& trv = device_row(kRowTrv);
    const DeviceEntry& kmr = device_row(kRow4210);
    EXPECT_EQ(map_fuse_index(trv, 0), 0u);
    EXPECT_EQ(map_fuse_index(trv, 1), 44u);   // row 0, column 1
    EXPECT_EQ(map_fuse_index(trv, 132), 1u);  // row 1, column 0
    EXPECT_EQ(map_fuse_index(trv, 5807), 131u * 44 + 43);
    EXPECT_EQ(map_fuse_index(trv, 5808), 5809u);
    EXPECT_EQ(map_fuse_index(trv, 5809), 5808u);
    EXPECT_EQ(map_fuse_index(trv, 5827), 5826u);
    EXPECT_EQ(map_fuse_index(trv, 5828), 5828u);  // the UES row as it is
    EXPECT_EQ(map_fuse_index(kmr, 1234), 1234u);
}

}  // namespace
}  // namespace torvex::test
