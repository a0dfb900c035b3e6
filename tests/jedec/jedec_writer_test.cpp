// The JEDEC writer: every family's layout, both checksums (checked independently of the writer), and
// files the reader takes back unchanged.
#include <gtest/gtest.h>

#include <sstream>

#include "jedec/creation_date.h"
#include "jedec/fuse_layout.h"
#include "jedec/jedec_reader.h"
#include "jedec/jedec_writer.h"
#include "jedec/random_map.h"
#include "jedec_test_files.h"

namespace torvex {
namespace {

using test::fixed_time;

// Runs write_jedec_file over ten device rows and several special cases and judges its text in two
// ways: check_file parses it without the engine, and read_and_check_jedec_file must take it back
// with the same fuses. The usual path goes from a seeded fuse map through write to a string that
// both checkers receive. Expected layouts stand as literal numbers, so a change in line breaks, L
// starts or header lines fails here. The last two tests leave whole files aside and check the line
// writer's running sum and the date text alone.
FuseBuffer map_with_ues(const DeviceEntry& device, std::uint64_t seed) {
    FuseBuffer fuses = random_fuse_map(device, seed);
    const std::uint32_t first = ues_first_fuse(device);
    for (std::uint32_t i = 0; i < device.ues_bits; ++i) fuses.set(first + i, (i * 7 + seed) % 3 == 0);
    return fuses;
}

// The expectation is not fatal: after a failed write the test goes on with whatever text was
// produced. The failed-stream test therefore calls write_jedec_file directly.
std::string write(const JedecFileContent& content) {
    std::ostringstream out;
    EXPECT_EQ(write_jedec_file(out, content).result, result::kOk);
    return out.str();
}

// Expected numbers for one device row. The chain goes to the reader only; the writer is not told
// it. l_starts is in file order, as check_file collects it.
struct Layout {
    int row;
    ChainKind chain;
    std::uint32_t qf;
    std::vector<std::uint32_t> l_starts;
    std::size_t first_data_line;  // digits on the line after L00000
    std::size_t u_bits;           // digits of the U field (0: none)
};

class WriterLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(WriterLayout, WritesAFileBothChecksumsAndTheReaderAgree) {
    const Layout& c = GetParam();
    const DeviceEntry& device = device_row(c.row);
    // Each row gets its own seed, which also shifts the UES pattern: row 1 has seed 41, so its
    // first set UES bit is i = 1, because (7 + 41) % 3 is 0.
    const FuseBuffer fuses = map_with_ues(device, 40 + static_cast<unsigned>(c.row));
    const std::string text =
        write({.device = device, .fuses = fuses, .design_name = "board.jed", .created = fixed_time()});

    const test::CheckedFile f = test::check_file(text);
    ASSERT_TRUE(f.has_stx_and_etx);
    EXPECT_TRUE(f.only_crlf_line_ends);
    ASSERT_TRUE(f.stated_transmission.has_value());
    EXPECT_EQ(*f.stated_transmission, f.transmission_sum & 0xFFFF);
    EXPECT_EQ(f.qf, c.qf);
    // QP belongs to the zanWXS parts only; comparing with nullopt makes a stray QP field on
    // another part fail.
    EXPECT_EQ(f.qp,
              is_wxs_code(device.device_code) ? std::optional<int>(wxs_pin_count(device.device_code)) : std::nullopt);
    EXPECT_EQ(f.g, 0);
    EXPECT_EQ(f.l_starts, c.l_starts);
    ASSERT_TRUE(f.c.has_value());
    EXPECT_EQ(*f.c, f.fuse_sum & 0xFFFF);
    // Equal size plus a lookup of every number shows that the L fields cover fuses 0 to QF - 1
    // with no gap and nothing beyond.
    ASSERT_EQ(f.fuses.size(), c.qf);
    for (std::uint32_t n = 0; n < c.qf; ++n) ASSERT_EQ(f.fuses.at(n), fuses.get(n)) << "fuse " << n;
    EXPECT_EQ(f.u_digits.size(), c.u_bits);
    // The loop above cannot stand in for this one: on row 1 the UES starts at fuse 15360, which
    // equals QF, so its bits appear in the U field and in no L field.
    for (std::size_t i = 0; i < f.u_digits.size(); ++i)
        ASSERT_EQ(f.u_digits[i] == '1', fuses.get(ues_first_fuse(device) + static_cast<std::uint32_t>(i))) << i;
    const auto l0 = std::find(f.lines.begin(), f.lines.end(), "L00000");
    ASSERT_NE(l0, f.lines.end());
    EXPECT_EQ((l0 + 1)->size(), c.first_data_line);
    // checksum returns the full sum, while the C field holds only its low 16 bits, so no mask is
    // applied here.
    EXPECT_EQ(checksum(device, fuses), f.fuse_sum);

    const JedecRead back = read_and_check_jedec_file(test::bytes_of(text), device, c.chain);
    ASSERT_EQ(back.result, result::kOk);
    // A U field, or the zanTRV map that counts its UES row; the zanWXS UES lies inside the array.
    EXPECT_EQ(back.image.ues_present, c.u_bits > 0 || is_trv_code(device.device_code));
    for (std::uint32_t n = 0; n < c.qf; ++n) ASSERT_EQ(back.image.fuses.get(n), fuses.get(n)) << "fuse " << n;
}

// The L starts follow from the field sizes. zanTRV: 5808 array fuses, 20 architecture fuses and 64
// UES fuses end at 5892. zanWXS: 121 + 32 = 153, then three fields of 22 end at 219. Both keep the
// UES in an L field, hence 0 U digits.
INSTANTIATE_TEST_SUITE_P(
    Families, WriterLayout,
    ::testing::Values(Layout{1, ChainKind::isp, 15360, {0}, 40, 80},     // zanKMR4210: 80-bit rows, lines of 40
                      Layout{3, ChainKind::isp, 24480, {0}, 60, 120},    // zanKMR4220
                      Layout{10, ChainKind::isp, 121680, {0}, 80, 160},  // zanKMR6320: 338-bit rows
                      Layout{12, ChainKind::isp, 8160, {0}, 40, 40},     // zanKMR5110
                      Layout{21, ChainKind::jtag, 8160, {0}, 40, 32},    // zanKMR5110QN: the 32-bit user code
                      Layout{25, ChainKind::isp, 158720, {0}, 80, 160},  // zanKMR6320X: whole rows
                      Layout{17, ChainKind::isp, 5892, {0, 5808, 5828}, 44, 0},
                      Layout{18, ChainKind::isp, 219, {0, 121, 153, 175, 197}, 11, 0},
                      Layout{19, ChainKind::isp, 219, {0, 121, 153, 175, 197}, 11, 0},
                      Layout{20, ChainKind::isp, 219, {0, 121, 153, 175, 197}, 11, 0}));

// Lines are checked by absolute position, so one added header line shifts everything after it: 11
// header lines, 384 data lines, then the closing star at 395, the C field at 396, the N text at
// 397 and the U field at 398 and 399.
TEST(JedecWriter, HeaderLinesAndTheKmr4210Rows) {
    const DeviceEntry& device = device_row(1);
    const FuseBuffer fuses = random_fuse_map(device, 3);
    const std::string text =
        write({.device = device, .fuses = fuses, .design_name = "out.jed", .created = fixed_time()});
    const test::CheckedFile f = test::check_file(text);
    const std::vector<std::string> head(f.lines.begin(), f.lines.begin() + 11);
    const std::vector<std::string> expected{
        "",  // STX alone on its line
        "DESIGN NAME:   out.jed",
        "DEVICE NAME:   zanKMR4210",
        "CREATED BY:    Veltrane Semiconductor zanKMR Down(load) Program Version V1.3.2",
        "CREATION DATE: Tue Dec  1 02:05:09 2026",
        "",
        "*",
        "QF15360*",
        "G0*",
        "F0*",
        "L00000",
    };
    EXPECT_EQ(head, expected);
    // 96 rows, two halves each, each half two lines of 40.
    for (std::size_t i = 11; i < 11 + 384; ++i) ASSERT_EQ(f.lines[i].size(), 40u) << i;
    EXPECT_EQ(f.lines[11 + 384], "*");
    EXPECT_EQ(f.lines[11 + 385].substr(0, 1), "C");
    EXPECT_EQ(f.lines[11 + 386], "N User Electronic Signature in Binary Format*");
    // The U field breaks before bit 59: "U" and 59 digits, then the other 21 and the star.
    EXPECT_EQ(f.lines[11 + 387].size(), 60u);
    EXPECT_EQ(f.lines[11 + 388].size(), 22u);
}

// A star in the name would end the design text early and let QF8 be read as a field. Each star,
// control character and byte above ASCII becomes one underscore: "*", CR, LF give three, and "*",
// STX, ETX and two high bytes give five. The percent signs must come through unchanged, so the
// name cannot serve as a format string.
TEST(JedecWriter, DesignNameIsDataAndCannotEndTheDesignText) {
    const DeviceEntry& device = device_row(1);
    const FuseBuffer fuses = random_fuse_map(device, 4);
    const std::string name = "%s%n%x*\r\nQF8*\x02\x03\xC3\xA9.jed";
    const std::string text = write({.device = device, .fuses = fuses, .design_name = name, .created = fixed_time()});
    EXPECT_NE(text.find("\r\nDESIGN NAME:   %s%n%x___QF8_____.jed\r\nDEVICE NAME:"), std::string::npos);
    EXPECT_EQ(read_and_check_jedec_file(test::bytes_of(text), device, ChainKind::isp).result, result::kOk);
}

// Without fuse data both the L fields and the C field go, but QF, the U field and a correct
// transmission sum stay.
TEST(JedecWriter, ReadProtectedKmrPartHasNoFuseDataNoChecksumButItsUes) {
    const DeviceEntry& device = device_row(1);
    const FuseBuffer fuses = random_fuse_map(device, 5);
    const std::string text =
        write({.device = device, .fuses = fuses, .design_name = "p.jed", .created = fixed_time(), .fuse_data = false});
    const test::CheckedFile f = test::check_file(text);
    EXPECT_TRUE(f.l_starts.empty());
    EXPECT_FALSE(f.c.has_value());
    EXPECT_EQ(f.qf, 15360u);
    EXPECT_EQ(f.u_digits.size(), 80u);
    EXPECT_EQ(*f.stated_transmission, f.transmission_sum & 0xFFFF);
}

TEST(JedecWriter, SecurityAndNoUesField) {
    const DeviceEntry& device = device_row(1);
    const FuseBuffer fuses = random_fuse_map(device, 6);
    const std::string text = write({.device = device,
                                    .fuses = fuses,
                                    .design_name = "s.jed",
                                    .created = fixed_time(),
                                    .ues_field = false,
                                    .security = 1});
    const JedecRead r = read_and_check_jedec_file(test::bytes_of(text), device, ChainKind::isp);
    ASSERT_EQ(r.result, result::kOk);
    EXPECT_EQ(r.image.security, 1);
    EXPECT_FALSE(r.image.ues_present);
    EXPECT_EQ(text.find("\r\nU"), std::string::npos);
}

TEST(JedecWriter, AFailedStreamIsReported) {
    const DeviceEntry& device = device_row(18);
    const FuseBuffer fuses = random_fuse_map(device, 1);
    std::ostringstream out;
    // The stream is bad before the first byte, so the error has to be taken from the stream's
    // state.
    out.setstate(std::ios::badbit);
    EXPECT_EQ(
        write_jedec_file(out, {.device = device, .fuses = fuses, .design_name = "x", .created = fixed_time()}).result,
        result::kOutputFileError);
}

TEST(JedecWriter, TransmissionSumCountsALineFeedAs23AndIncludesStxAndEtx) {
    std::ostringstream out;
    JedecLineWriter w(out);
    w.line("\x02");
    w.line("AB\n");
    w.finish();
    // CR and LF add 13 + 10 = 23. The three 23s are the end of the STX line, the line feed inside
    // "AB\n" and the end that line() adds itself; the total is 205, printed as 00CD. The digits
    // after ETX are outside the sum.
    EXPECT_EQ(w.sum(), 2u + 23 + 'A' + 'B' + 23 + 23 + 3);
    char tail[8];
    std::snprintf(tail, sizeof tail, "%04X", w.sum());
    EXPECT_EQ(out.str(), std::string("\x02\r\nAB\r\n\r\n\x03") + tail + "\r\n");
}

TEST(CreationDate, TwentyFourCharactersWithABlankBeforeSingleDigitDays) {
    std::tm t = fixed_time();
    EXPECT_EQ(format_creation_date(t), "Tue Dec  1 02:05:09 2026");
    t.tm_mday = 22;
    t.tm_mon = 0;
    // The weekday text comes from tm_wday as given and is not worked out from the other fields.
    t.tm_wday = 6;
    t.tm_hour = 23;
    EXPECT_EQ(format_creation_date(t), "Sat Jan 22 23:05:09 2026");
    t.tm_mon = 40;  // out of range fields fold, the text keeps its length
    t.tm_mday = 99;
    EXPECT_EQ(format_creation_date(t).size(), 24u);
}

}  // namespace
}  // namespace torvex
