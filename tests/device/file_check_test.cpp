// Operation 6 (check file): which files fit which device on the board, and what the reader's findings
// leave in the engine's context for program, verify and the security fuse.
#include <gtest/gtest.h>

#include "jedec/random_map.h"
#include "tests/device/device_rig.h"

namespace torvex::test {
namespace {

struct FitCase {
    const char* name;
    int file_row;   // the device the file is written for
    int board_row;  // the device at position 1
    bool jtag;
    int security;  // G value written; -1: no G field at all
    EngineResult result;
    std::int16_t file_device_row;
    std::int16_t pin_count;
    std::uint8_t ues_present;
    std::int16_t file_security;
};

class FileFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FileFitTest, ResultAndContext) {
    const FitCase& f = GetParam();
    TempDir dir;
    const std::string file = dir.file("f.jed");
    const DeviceEntry& device = device_row(f.file_row);
    write_fuse_file(file, device, random_fuse_map(device, 1), false, f.security < 0 ? 0 : f.security);
    if (f.security < 0) {
        std::string text = read_whole(file);
        const auto at = text.find("G0*\r\n");
        ASSERT_NE(at, std::string::npos);
        text.erase(at, 5);  // outside the fuse checksum; the transmission sum is not checked on reading
        std::ofstream(file, std::ios::binary) << text;
    }
    Rig rig(board_of_rows({f.board_row}, f.jtag));
    EngineContext& c = rig.engine.context();
    c.file_security = 7;  // what an earlier file left
    EXPECT_EQ(rig.run(EngineOp::check_file, 1, file), f.result);
    EXPECT_EQ(c.file_device_row, f.file_device_row);
    EXPECT_EQ(c.pin_count, f.pin_count);
    EXPECT_EQ(c.ues_present, f.ues_present);
    EXPECT_EQ(c.file_security, f.file_security);
    EXPECT_EQ(c.fuse_data_read, 1);
}

// Rows: 1 zanKMR4210, 12 zanKMR5110, 13 zanKMR5120, 17 zanTRV26M08 (its files count the 64 UES fuses),
// 18-20 zanWXS07/09/11 (QP 20/24/28; every zanWXS file names row 18), 21 zanKMR5110QN (8160 fuses like
// the zanKMR5110: the row a JTAG chain prefers).
INSTANTIATE_TEST_SUITE_P(
    Files, FileFitTest,
    ::testing::Values(FitCase{"same_device", 1, 1, false, 0, 0, 1, 0, 0, 0},
                      FitCase{"security_requested", 1, 1, false, 1, 0, 1, 0, 0, 1},
                      FitCase{"no_g_field_means_none", 1, 1, false, -1, 0, 1, 0, 0, 0},
                      FitCase{"other_fuse_count", 1, 13, false, 0, result::kFileDeviceMismatch, 1, 0, 0, 0},
                      FitCase{"trv_with_ues_fuses", 17, 17, false, 0, 0, 17, 0, 1, 0},
                      FitCase{"wxs09_file_on_wxs09", 19, 19, false, 0, 0, 18, 24, 0, 0},
                      FitCase{"wxs09_file_on_wxs07", 19, 18, false, 0, 0, 18, 24, 0, 0},
                      FitCase{"wxs09_file_on_wxs11", 19, 20, false, 0, result::kFileDeviceMismatch, 18, 24, 0, 0},
                      FitCase{"wxs11_file_on_wxs11", 20, 20, false, 0, 0, 18, 28, 0, 0},
                      FitCase{"isp_chain_names_the_5110", 12, 12, false, 0, 0, 12, 0, 0, 0},
                      FitCase{"jtag_chain_names_the_5110qn", 12, 21, true, 0, 0, 21, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileCheck, MissingAndForeignFiles) {
    TempDir dir;
    Rig rig(board_of_rows({1}, false));
    EXPECT_EQ(rig.run(EngineOp::check_file, 1, dir.file("missing.jed")), result::kFileNotFound);
    std::ofstream(dir.file("text.jed"), std::ios::binary) << "just some text, no transmission\r\n";
    EXPECT_EQ(rig.run(EngineOp::check_file, 1, dir.file("text.jed")), result::kNotJedec);
    EXPECT_EQ(rig.run(EngineOp::check_file, 1, dir.file("")), result::kFileNotFound);  // a directory
}

}  // namespace
}  // namespace torvex::test
