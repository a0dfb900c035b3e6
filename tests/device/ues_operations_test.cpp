// The UES operations through dl_win_down: a file's UES read into the caller's buffer (10), rewritten from
// it (11), both text forms; and the chip's UES in ASCII (12).
#include <gtest/gtest.h>

#include "engine/jedec/random_map.h"
#include "tests/device/device_rig.h"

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
INSTANTIATE_TEST_SUITE_P(
    Forms, FileUesTest,
    ::testing::Values(UesCase{true, "0123456789ABCDEF0123", "0123456789ABCDEF0123", ".#Eg.....#"},
                      UesCase{false, "ABC", "414243FFFFFFFFFFFFFF", "ABC......."},
                      UesCase{true, "12G4", "12F4FFFFFFFFFFFFFFFF", ".........."}));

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

}  // namespace
}  // namespace torvex::test
