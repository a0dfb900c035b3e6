// The zanPATTERN file a run writes: its layout, names, the steps that write nothing, the slow clock,
// the JTAG state after the boundary-scan enable, and what a run that cannot write leaves behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/ate/ate_rig.h"
#include "tests/support/case_name.h"

namespace torvex::ate::test {
namespace {

TEST(Generator, FileOpensWithTheBannerAndEndsWithTheTotalOfVectorLines) {
    TempDir dir;
    const Generated g = generate(dir, synthetic_stream({.devices = 3}), {});
    ASSERT_EQ(g.counts.result, result::kOk) << g.counts.problem;
    ASSERT_EQ(g.files.size(), 1u);
    const auto& f = g.files[0];
    ASSERT_GT(f.size(), 8u);
    EXPECT_EQ(f[0], "N$       Veltrane Semiconductor Corp.");
    EXPECT_EQ(f[1], "N$      zanPATTERN Window Version 1.32");
    EXPECT_EQ(f[2], "N$  Begin file Tue Dec 22 10:00:00 2026");
    EXPECT_EQ(f[3], "N$  3 ISP devices in the daisychain.");
    EXPECT_EQ(f[4], "0000X");
    EXPECT_EQ(f[f.size() - 3], "1000X");
    EXPECT_EQ(f[f.size() - 2], "N$ end file Tue Dec 22 10:00:00 2026");
    EXPECT_EQ(f.back(), "N Total zanPATTERN count = " + std::to_string(vector_count(f)));
    EXPECT_EQ(g.counts.vectors, static_cast<std::int64_t>(vector_count(f)));
    EXPECT_EQ(g.counts.files, 1);
    for (const std::string& line : f)
        if (line_class(line) == LineClass::vector) {
            ASSERT_EQ(line.size(), 5u) << line;
            for (std::size_t c = 0; c < 5; ++c) EXPECT_TRUE(valid_column_value(c, line[c])) << line;
        }
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct HeaderCase {
    const char* name;
    std::string header;  // the user's header file
    std::string copied;  // what stands before the tester's opener (or the banner)
};

// Every line of the header reaches the file whole, however many 79-character pieces it spans (a break
// between pieces never starts a line of its own). A last line without its newline gets one, so the
// opener does not run on at its end.
const HeaderCase kHeaders[] = {
    {"short_lines", "N$ board 7 rev B\nN$ line two\n", "N$ board 7 rev B\nN$ line two\n"},
    {"one_piece", std::string(79, 'a') + "\n", std::string(79, 'a') + "\n"},
    {"one_past_a_piece", std::string(80, 'b') + "\nend\n", std::string(80, 'b') + "\nend\n"},
    {"many_pieces", "! " + std::string(300, 'c') + "\n", "! " + std::string(300, 'c') + "\n"},
    {"piece_break_before_a_digit", std::string(79, 'd') + "0101X\n", std::string(79, 'd') + "0101X\n"},
    {"no_last_newline", "N$ one\nN$ two", "N$ one\nN$ two\n"},
    {"carriage_returns_kept", "N$ one\r\nN$ two\r\n", "N$ one\r\nN$ two\r\n"},
    {"vector_like_lines", "0101X\n1000X\n", "0101X\n1000X\n"},
    {"empty", "", ""},
};

class HeaderCopyTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderCopyTest, CopiedWholeBeforeTheOpener) {
    const HeaderCase& c = GetParam();
    for (const auto& [tester, after] : {std::pair{Tester::zanpattern, std::string("N$       Veltrane")},
                                        std::pair{Tester::hp3070, std::string("unit \"u0\"\npcf \n")}}) {
        TempDir dir;
        const std::string header = dir.write("head.txt", c.header);
        const Generated g = generate(dir, synthetic_stream({}), {.tester = tester, .header_file = header});
        ASSERT_EQ(g.counts.result, result::kOk) << g.counts.problem;
        const std::string text = file_text(g.names.at(0));
        EXPECT_EQ(text.substr(0, c.copied.size()), c.copied) << tester_key(tester);
        EXPECT_EQ(text.substr(c.copied.size(), after.size()), after) << tester_key(tester);
        // Header lines are not generated vectors: the total counts only the walk's.
        const std::vector<std::string> lines = lines_of(g.names.at(0));
        if (tester == Tester::zanpattern) {
            EXPECT_EQ(g.counts.vectors,
                      static_cast<std::int64_t>(vector_count(lines) - vector_count(lines_of(header))));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Headers, HeaderCopyTest, ::testing::ValuesIn(kHeaders),
                         [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
    std::string base;
    Tester tester;
    std::string first;
    std::string second;
};

class OutputNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(OutputNameTest, DirectoryStemNumberAndExtension) {
    const OutputNaming naming = vector_file_naming(GetParam().base, GetParam().tester);
    EXPECT_EQ(naming(0), GetParam().first);
    EXPECT_EQ(naming(1), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(
    Names, OutputNameTest,
    ::testing::Values(NameCase{"C:/ATE/BOARD12.VEC", Tester::zanpattern, "C:/ATE/BOARD10.tst", "C:/ATE/BOARD11.tst"},
                      NameCase{"BOARD12", Tester::zanpattern, "BOARD10.tst", "BOARD11.tst"},
                      NameCase{"./x", Tester::zanpattern, "./x0.tst", "./x1.tst"},
                      NameCase{"v1.2/board", Tester::hp3070, "v1.2/board0.pcf", "v1.2/board1.pcf"},
                      NameCase{"out/a.b.c", Tester::genrad, "out/a0.gr", "out/a1.gr"},
                      NameCase{"BOARD.X.VEC", Tester::zanpattern, "BOARD0.tst", "BOARD1.tst"},
                      NameCase{"v1.2/board.x.y", Tester::zanpattern, "v1.2/board0.tst", "v1.2/board1.tst"},
                      NameCase{"/tmp/.hidden", Tester::tera1800, "/tmp/.hidde0.asc", "/tmp/.hidde1.asc"},
                      NameCase{"ab", Tester::teral200, "ab0.asc", "ab1.asc"}),
    [](const auto& info) { return torvex::test::case_name(info.index, info.param.base); });

TEST(Generator, SourceNameGetsTheStreamExtension) {
    EXPECT_EQ(source_path("board"), "board.isp");
    EXPECT_EQ(source_path("board.ISP"), "board.isp");
    EXPECT_EQ(source_path("v1.2/board"), "v1.2/board.isp");
    EXPECT_EQ(source_path("./x.y.isp"), "./x.y.isp");
}

TEST(Generator, TesterKeysInAnyCase) {
    EXPECT_EQ(tester_from_key("HP3070"), Tester::hp3070);
    EXPECT_EQ(tester_from_key("zanPATTERN"), Tester::zanpattern);
    EXPECT_EQ(tester_from_key("tst"), Tester::zanpattern);
    EXPECT_EQ(tester_from_key("TeraL200"), Tester::teral200);
    EXPECT_FALSE(tester_from_key("hp3071"));
}

// No blank check: the vectors of steps 9 to Q - 1 are not written; everything else is the same.
TEST(Generator, BlankCheckWritesNoVectorsWhenVerifyIsOffOrNothingIsErased) {
    TempDir dir;
    const StreamShape with_check{.blank_check_groups = 2};
    StreamShape no_check = with_check;
    no_check.blank_check_groups = 0;
    const auto count = [&](const StreamShape& shape, bool verify) {
        const Generated g = generate(dir, synthetic_stream(shape), {.verify_after_erase = verify});
        EXPECT_EQ(g.counts.result, result::kOk);
        return g.counts.vectors;
    };
    const std::int64_t full = count(with_check, true);
    const std::int64_t skipped = count(with_check, false);
    EXPECT_LT(skipped, full);
    // Without blank-check groups the flag changes nothing, and skipping them writes what a stream
    // without them writes.
    EXPECT_EQ(count(no_check, true), count(no_check, false));
    EXPECT_EQ(skipped, count(no_check, true));
    StreamShape unerased = with_check;
    unerased.erase_ms = 0;
    StreamShape unerased_no_check = no_check;
    unerased_no_check.erase_ms = 0;
    EXPECT_EQ(count(unerased, true), count(unerased_no_check, true));
}

std::size_t lines_equal(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), text));
}

// A data step of all ones programs nothing: its program step writes no pulse.
TEST(Generator, AllOnesDataStepSuppressesItsProgramPulse) {
    TempDir dir;
    StreamShape shape{.blank_check_groups = 0, .row_groups = 2};
    const Generated mixed = generate(dir, synthetic_stream(shape), {});
    shape.bit = [](int step, int bit) {
        const int type = step >= 9 ? (step - 9) % 12 : -1;
        return type == 3 || type == 8 || (step * 7 + bit * 3) % 5 < 2;
    };
    const Generated ones = generate(dir, synthetic_stream(shape), {});
    ASSERT_EQ(mixed.counts.result, result::kOk);
    ASSERT_EQ(ones.counts.result, result::kOk);
    // Two data steps per group and the last step: five program pulses, then only the last step's.
    EXPECT_EQ(lines_equal(mixed.files[0], "N$ wait 80m"), 5u);
    EXPECT_EQ(lines_equal(ones.files[0], "N$ wait 80m"), 1u);
    EXPECT_EQ(lines_equal(ones.files[0], "N$ wait 220m"), 1u);
}

// The slow clock: a chain with the 8-bit code 0x10 clocks every data and compare bit of steps Q + 264
// to Q + 288 with three more vectors (one more at the step's first bit), and no other step.
TEST(Generator, SlowClockOnlyInItsWindowAndOnlyForTheCode0x10) {
    TempDir dir;
    const auto run = [&](std::uint8_t id, int row_groups) {
        StreamShape shape{.blank_check_groups = 1, .row_groups = row_groups, .first_id = id};
        return generate(dir, synthetic_stream(shape), {}).counts.vectors;
    };
    const int q = 9 + 12;
    std::int64_t extra = 0;
    int last_data = 0;
    const int groups = 26;
    const int last_step = q + 12 * groups;
    for (int i = q; i < last_step; ++i) {
        const int type = (i - 9) % 12;
        const int n = type == 6 || type == 11 ? last_data : type == 1 || type == 3 || type == 8 ? kGroup[type] : 0;
        if (type == 3 || type == 8) last_data = kGroup[type];
        if (i >= q + 264 && i <= q + 288 && n > 1) extra += 1 + 3 * (n - 1);
    }
    EXPECT_EQ(run(0x10, groups) - run(0x11, groups), extra);
    EXPECT_GT(extra, 0);
    // A stream that ends before the window is the same with and without the code.
    EXPECT_EQ(run(0x10, 20), run(0x11, 20));
}

// After the boundary-scan enable the TAPs are in Run-Test/Idle: the state move counts two clocks from 0.
TEST(Generator, JtagStateMoveAfterBoundaryScanEnableStartsFromIdle) {
    TempDir dir;
    const Generated g = generate(dir, synthetic_stream({.devices = 2, .jtag = true}), {});
    ASSERT_EQ(g.counts.result, result::kOk) << g.counts.problem;
    const auto& f = g.files[0];
    const auto end = std::find(f.begin(), f.end(), "N End of the bscanEN sequence");
    ASSERT_NE(end, f.end());
    const std::vector<std::string> move = {"0000X", "0100X", "0110X", "0100X", "0100X", "0110X", "0100X",
                                           "0000X", "0010X", "0000X", "0000X", "0010X", "0000X"};
    ASSERT_GE(f.end() - end, 14);
    EXPECT_EQ(std::vector<std::string>(end + 1, end + 14), move);
}

TEST(Generator, OutputThatCannotBeCreatedIsAFailureAndLeavesNothing) {
    TempDir dir;
    const OutputNaming missing = vector_file_naming(dir.file("no/such/dir/B.VEC"), Tester::zanpattern);
    const VectorCounts c = generate_vectors(synthetic_stream({}), {}, missing);
    EXPECT_EQ(c.result, result::kOutputFileError);
    EXPECT_EQ(c.files, 0);
    EXPECT_FALSE(c.problem.empty());
}

TEST(Generator, FullDiskIsAFailureNotASuccess) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const VectorCounts c = generate_vectors(synthetic_stream({}), {.timestamp = "x"}, [](int) { return "/dev/full"; });
    EXPECT_EQ(c.result, result::kOutputFileError);
    EXPECT_EQ(c.files, 0);
}

TEST(Generator, ReadOnlyFolderIsAFailure) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    TempDir dir;
    std::filesystem::create_directory(dir.file("ro"));
    std::filesystem::permissions(dir.file("ro"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const VectorCounts c =
        generate_vectors(synthetic_stream({}), {}, vector_file_naming(dir.file("ro/B"), Tester::zanpattern));
    EXPECT_EQ(c.result, result::kOutputFileError);
    std::filesystem::permissions(dir.file("ro"), std::filesystem::perms::owner_all);
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("ro")));
}

TEST(Generator, MissingHeaderOrConfigFileStopsTheRunWithNoFileInPlace) {
    TempDir dir;
    const stream::TurboStream s = synthetic_stream({});
    const Generated header = generate(dir, s, {.header_file = dir.file("none.txt")}, "H");
    EXPECT_EQ(header.counts.result, result::kHeaderFileMissing);
    EXPECT_TRUE(header.names.empty());
    const std::string head = dir.write("head.txt", "! h\n");
    const Generated config =
        generate(dir, s, {.tester = Tester::genrad, .header_file = head, .genrad_config = dir.file("none.cfg")}, "G");
    EXPECT_EQ(config.counts.result, result::kConfigFileMissing);
    EXPECT_TRUE(config.names.empty());
    // Only the header file: no output and no temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace torvex::ate::test
