// The UES operations through dl_win_down: a file's UES read into the caller's buffer (10), rewritten from
// it (11), both text forms; and the chip's UES in ASCII (12).
#include <gtest/gtest.h>

#include "jedec/random_map.h"
#include "tests/device/device_rig.h"
#include "tests/support/case_name.h"

namespace torvex::test {
namespace {

constexpr int kRow4210 = 1;  // 80 UES bits: 20 hexadecimal digits, 10 characters

EngineResult file_ues(Rig& rig, EngineOp op, const std::string& file, bool hex, std::vector<char>& buffer) {
    rig.engine.context().ues_hex = hex ? 1 : 0;
    return rig.engine.dl_win_down(kStatus, kData, 0, static_cast<int>(op), file, buffer);
}

struct UesCase {
    bool hex;
    std::string written;
    std::string read_hex;    // the file's UES afterwards, in hexadecimal
    std::string read_ascii;  // and as characters
};

class FileUesTest : public ::testing::TestWithParam<UesCase> {};

TEST_P(FileUesTest, WrittenTextReadsBackInBothForms) {
    TempDir dir;
    const std::string file = dir.file("u.jed");
    const DeviceEntry& device = device_row(kRow4210);
    write_fuse_file(file, device, random_fuse_map(device, 2), false, 0);
    Rig rig(board_of_rows({kRow4210}, false));

    std::vector<char> buffer(134, '\0');
    std::copy(GetParam().written.begin(), GetParam().written.end(), buffer.begin());
    ASSERT_EQ(file_ues(rig, EngineOp::write_file_ues, file, GetParam().hex, buffer), result::kOk);

    std::vector<char> hex(134, 'x'), ascii(134, 'x');
    ASSERT_EQ(file_ues(rig, EngineOp::read_file_ues, file, true, hex), result::kOk);
    ASSERT_EQ(file_ues(rig, EngineOp::read_file_ues, file, false, ascii), result::kOk);
    EXPECT_EQ(std::string(hex.data()), GetParam().read_hex);
    EXPECT_EQ(std::string(ascii.data()), GetParam().read_ascii);
}

// A file without a U field reads as all ones; text past what is written keeps those ones.
INSTANTIATE_TEST_SUITE_P(Forms, FileUesTest,
                         ::testing::Values(UesCase{true, "0123456789ABCDEF0123", "0123456789ABCDEF0123", ".#Eg.....#"},
                                           UesCase{false, "ABC", "414243FFFFFFFFFFFFFF", "ABC......."},
                                           UesCase{true, "12G4", "12F4FFFFFFFFFFFFFFFF", ".........."}),
                         [](const auto& info) { return torvex::test::case_name(info.index, info.param.written); });

TEST(FileUes, CorruptFileIsNotRewritten) {
    TempDir dir;
    const std::string file = dir.file("bad.jed");
    const DeviceEntry& device = device_row(kRow4210);
    write_fuse_file(file, device, random_fuse_map(device, 4), false, 0);
    std::string text = read_whole(file);
    const auto at = text.rfind("\nC");  // break the fuse checksum (the C field is the last one)
    ASSERT_NE(at, std::string::npos);
    text[at + 2] = text[at + 2] == '0' ? '1' : '0';
    std::ofstream(file, std::ios::binary) << text;

    Rig rig(board_of_rows({kRow4210}, false));
    std::vector<char> buffer(134, '\0');
    buffer[0] = 'A';
    EXPECT_EQ(file_ues(rig, EngineOp::write_file_ues, file, true, buffer), result::kFileDeviceMismatch);
    EXPECT_TRUE(read_whole(file) == text) << "the file was rewritten";
}

TEST(ChipUes, AsciiFormShowsPrintableBytes) {
    TempDir dir;
    const std::string file = dir.file("c.jed");
    const DeviceEntry& device = device_row(kRow4210);
    FuseBuffer fuses = random_fuse_map(device, 8);
    const std::string ues = "Torvex\x01\x7F!~";  // two bytes outside 32..126
    for (std::size_t k = 0; k < ues.size(); ++k)
        for (int b = 0; b < 8; ++b)
            fuses.set(device.fuse_count + static_cast<std::uint32_t>(8 * k + b), (ues[k] >> (7 - b)) & 1);
    write_fuse_file(file, device, fuses, true, 0);
    Rig rig(board_of_rows({3, kRow4210}, false));
    ASSERT_EQ(rig.run(EngineOp::program_and_verify, 2, file), result::kOk);
    std::string text;
    ASSERT_EQ(rig.chip_ues(2, false, text), result::kOk);
    EXPECT_EQ(text, "Torvex..!~");
    ASSERT_EQ(rig.chip_ues(2, true, text), result::kOk);
    EXPECT_EQ(text, "546F72766578017F217E");
}

// A file without a UES is programmed after "global bulk erase", which keeps the chip's UES; a file with
// one after "erase all".
TEST(ChipUes, FileWithoutUesLeavesTheChipsUes) {
    TempDir dir;
    const DeviceEntry& device = device_row(kRow4210);
    FuseBuffer with = random_fuse_map(device, 12);
    for (std::uint32_t j = 0; j < device.ues_bits; ++j) with.set(device.fuse_count + j, j % 4 == 0);
    write_fuse_file(dir.file("with.jed"), device, with, true, 0);
    write_fuse_file(dir.file("without.jed"), device, random_fuse_map(device, 13), false, 0);
    Rig rig(board_of_rows({kRow4210}, false));
    ASSERT_EQ(rig.run(EngineOp::program_and_verify, 1, dir.file("with.jed")), result::kOk);
    ASSERT_EQ(rig.run(EngineOp::program_and_verify, 1, dir.file("without.jed")), result::kOk);
    std::string text;
    ASSERT_EQ(rig.chip_ues(1, true, text), result::kOk);
    EXPECT_EQ(text, "88888888888888888888");
}

// Verify without its UES check passes the zanWXS UES half-rows and keeps the later rows in line.
TEST(FileUes, WxsVerifySkipsTheUesRowsOnly) {
    TempDir dir;
    const DeviceEntry& device = device_row(18);
    const FuseBuffer fuses = random_fuse_map(device, 6);
    write_fuse_file(dir.file("a.jed"), device, fuses, false, 0);
    FuseBuffer other_ues = fuses;
    for (std::uint32_t n = 121; n < 153; ++n) other_ues.set(n, !other_ues.get(n));
    write_fuse_file(dir.file("b.jed"), device, other_ues, false, 0);
    Rig rig(board_of_rows({18}, false));
    ASSERT_EQ(rig.run(EngineOp::program_and_verify, 1, dir.file("a.jed")), result::kOk);
    EXPECT_EQ(rig.run(EngineOp::verify, 1, dir.file("b.jed")), result::kOk);
    EXPECT_EQ(rig.run(EngineOp::program_and_verify, 1, dir.file("b.jed")), result::kOk);
    EXPECT_EQ(rig.run(EngineOp::verify, 1, dir.file("a.jed")), result::kOk);
    std::string text;
    ASSERT_EQ(rig.chip_ues(1, true, text), result::kOk);
    std::string expected;
    for (std::uint32_t k = 0; k < 8; ++k) {
        int v = 0;
        for (std::uint32_t b = 0; b < 4; ++b) v = v * 2 + (other_ues.get(121 + 4 * k + b) ? 1 : 0);
        expected += "0123456789ABCDEF"[v];
    }
    EXPECT_EQ(text, expected);
}

}  // namespace
}  // namespace torvex::test
