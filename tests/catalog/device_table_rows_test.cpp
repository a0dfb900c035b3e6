// Every field of every row of the device table against the table as the device data gives it, written
// out here on its own: the simulated board reads the same table, so a wrong pulse width or width of a
// register would pass every test that only compares the two.
#include "catalog/device_table.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>

namespace torvex {
namespace {

// The expected side of the comparison. The rows below are filled by position, so the order of
// these fields must match the columns: swapping two fields of the same type would still compile
// and shift the values.
struct Row {
    // Codes are not in ascending order and are not the row number: code 255 is row 0 and code 35
    // is row 25.
    std::uint16_t code;
    const char* model;
    std::uint16_t id_bits, program_ms, erase_ms, verify_ms, rows, row_bits, p1, p2, p3;
    std::array<std::uint16_t, 5> spare;
    // 32 bits wide because several counts pass 65535, such as 74880 and 158720. The counts can be
    // checked by hand: a zanKMR row up to row 21 has 2 x rows x row_bits, so 2 x 96 x 80 = 15360
    // for the zanKMR4210, while the zanKMR6320X has a single pass, 248 x 640 = 158720.
    std::uint32_t fuses;
    // For zanKMR devices up to row 21 address_bits equals rows. The zanTRV and zanWXS rows differ,
    // with 6 for 44 rows and 4 for 12 rows, so it cannot be derived from rows alone.
    std::uint16_t ues_bits, address_bits;
};

// clang-format off
constexpr Row kRows[kDeviceTableRows] = {
    {255,    "zanKMR????",   0,  0,   0, 0,   0,   0, 0,  0,  0, {0, 0, 0, 0, 0},       0,   0,   0},
    {1,      "zanKMR4210",  32, 40, 160, 0,  96,  80, 6, 36, 20, {80, 16, 2, 0, 0},  15360,  80,  96},
    {11,     "zanKMR4210x", 32, 80, 220, 0, 110,  80, 7, 36, 20, {80, 16, 2, 0, 0},  17600,  80, 110},
    {2,      "zanKMR4220",  32, 40, 160, 0, 102, 120, 6, 36, 20, {80, 16, 2, 0, 0},  24480, 120, 102},
    {12,     "zanKMR4220x", 32, 80, 220, 0, 122, 120, 7, 36, 20, {80, 16, 2, 0, 0},  29280, 120, 122},
    {3,      "zanKMR4230",  32, 40, 160, 0, 108, 160, 6, 36, 20, {80, 16, 2, 0, 0},  34560, 160, 108},
    {13,     "zanKMR4230x", 32, 80, 220, 0, 134, 160, 7, 36, 20, {80, 16, 2, 0, 0},  42880, 160, 134},
    {4,      "zanKMR4240",  32, 40, 160, 0, 120, 240, 6, 36, 20, {80, 16, 2, 0, 0},  57600, 240, 120},
    {5,      "zanKMR4240k", 32, 40, 160, 0, 156, 240, 6, 36, 20, {80, 16, 2, 0, 0},  74880, 240, 156},
    {14,     "zanKMR4240x", 32, 80, 220, 0, 158, 240, 7, 36, 20, {80, 16, 2, 0, 0},  75840, 240, 158},
    {34,     "zanKMR6320",  32, 80, 220, 0, 180, 338, 6, 52, 20, {80, 12, 2, 36, 0}, 121680, 160, 180},
    {50,     "zanKMR7410",  32, 80, 220, 0, 180, 300, 6, 52, 20, {80, 12, 2, 36, 4}, 108000, 160, 180},
    {21,     "zanKMR5110",  13, 40, 220, 0, 102,  40, 7, 36, 20, {80, 16, 2, 0, 0},   8160,  40, 102},
    {18,     "zanKMR5120",  32, 40, 220, 0, 118,  80, 7, 36, 20, {80, 16, 2, 0, 0},  18880,  80, 118},
    {19,     "zanKMR5130",  32, 40, 220, 0, 134, 120, 7, 36, 20, {80, 16, 2, 0, 0},  32160, 120, 134},
    {20,     "zanKMR5140",  32, 40, 220, 0, 150, 160, 7, 36, 20, {80, 16, 2, 0, 0},  48000, 160, 150},
    {33,     "zanKMR6310",  32, 80, 220, 0, 216, 240, 8, 52, 20, {80, 16, 2, 0, 0}, 103680, 240, 216},
    {8,      "zanTRV26M08", 32, 40, 160, 0,  44, 132, 1, 43, 20, {20, 0, 0, 0, 0},    5828,  64,   6},
    {112,    "zanWXS07",    32, 40, 160, 0,  12,  11, 3, 11, 22, {16, 0, 0, 0, 0},     219,  32,   4},
    {113,    "zanWXS09",    32, 40, 160, 0,  12,  11, 3, 11, 22, {16, 0, 0, 0, 0},     219,  32,   4},
    {114,    "zanWXS11",    32, 40, 160, 0,  12,  11, 3, 11, 22, {16, 0, 0, 0, 0},     219,  32,   4},
    {0x1000, "zanKMR5110QN",32, 80, 220, 0, 102,  40, 7, 36, 20, {80, 16, 2, 0, 0},   8160,  40, 102},
    {0x2000, "ASICx",       32,  0,   0, 0,   1,   1, 0,  1,  0, {0, 0, 0, 0, 0},        1,   1,   1},
    {0x3000, "ASICy",        1,  0,   0, 0,   1,   1, 0,  1,  0, {0, 0, 0, 0, 0},        1,   1,   1},
    {0x1002, "zanKMR6K",     8,  0,   0, 0,   1,   8, 0,  1,  0, {0, 0, 0, 0, 0},        0,   8,   0},
    {35,     "zanKMR6320X", 32, 80, 220, 0, 248, 640, 8, 52, 20, {80, 16, 2, 0, 0}, 158720, 160, 248},
};
// clang-format on

TEST(DeviceTableRows, EveryFieldOfEveryRow) {
    // An assertion that stops the test, because the loop reads both tables by index. A table of
    // another size would otherwise be read past its end or compared only in part.
    ASSERT_EQ(device_table().size(), std::size(kRows));
    for (int r = 0; r < kDeviceTableRows; ++r) {
        const Row& want = kRows[r];
        // Rows are matched by position, not looked up by code, so a row moved within the table
        // fails here even when its values are right. Other tests name devices by these row
        // numbers.
        const DeviceEntry& got = device_row(r);
        // The expectations below do not say which row they belong to; this adds the row number and
        // model to any failure in this pass of the loop. As they do not stop the test, one run
        // shows all the wrong fields together.
        SCOPED_TRACE(::testing::Message() << "row " << r << " " << want.model);
        EXPECT_EQ(got.device_code, want.code);
        EXPECT_EQ(got.model_name, want.model);
        EXPECT_EQ(got.id_bits, want.id_bits);
        EXPECT_EQ(got.program_pulse_ms, want.program_ms);
        EXPECT_EQ(got.erase_pulse_ms, want.erase_ms);
        // The expected verify pulse is 0 in all the rows, so a nonzero value in the device table
        // fails whatever the device.
        EXPECT_EQ(got.verify_pulse_ms, want.verify_ms);
        EXPECT_EQ(got.rows, want.rows);
        EXPECT_EQ(got.row_bits, want.row_bits);
        EXPECT_EQ(got.p1, want.p1);
        EXPECT_EQ(got.p2, want.p2);
        EXPECT_EQ(got.p3, want.p3);
        // Compares the five values as one array, so a failure prints both arrays and not just the
        // element that differs.
        EXPECT_EQ(got.spare, want.spare);
        EXPECT_EQ(got.fuse_count, want.fuses);
        EXPECT_EQ(got.ues_bits, want.ues_bits);
        EXPECT_EQ(got.address_bits, want.address_bits);
    }
}

}  // namespace
}  // namespace torvex
