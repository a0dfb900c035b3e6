// Splitting a run into files: only at the first step of a body group once a file is past the maximum,
// each continuation file playable alone, the end and the total only in the last.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/ate/ate_rig.h"

namespace torvex::ate::test {
namespace {

const std::vector<std::string> kContinuationStart = {"0000X", "0000X", "0100X", "N$ wait 10m", "0110X", "0100X"};

struct SplitCase {
    std::string name;
    bool jtag;
    int blank_check_groups;
    int row_groups;
    std::int32_t max;
    int files;  // 0: more than one, each past the maximum
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, FilesBreakAtGroupStartsAndOnlyTheLastEndsTheRun) {
    const SplitCase& c = GetParam();
    TempDir dir;
    const StreamShape shape{
        .devices = 3, .blank_check_groups = c.blank_check_groups, .row_groups = c.row_groups, .jtag = c.jtag};
    const Generated g = generate(dir, synthetic_stream(shape), {.max_per_file = c.max});
    ASSERT_EQ(g.counts.result, result::kOk) << g.counts.problem;
    ASSERT_EQ(g.counts.files, static_cast<int>(g.files.size()));
    if (c.files > 0) {
        EXPECT_EQ(g.files.size(), static_cast<std::size_t>(c.files));
    } else {
        EXPECT_GT(g.files.size(), 1u);
        for (std::size_t k = 0; k + 1 < g.files.size(); ++k) EXPECT_GT(vector_count(g.files[k]), std::size_t(c.max));
    }
    std::size_t sum = 0;
    for (std::size_t k = 0; k < g.files.size(); ++k) {
        const auto& f = g.files[k];
        sum += vector_count(f);
        const bool last = k + 1 == g.files.size();
        EXPECT_EQ(std::count(f.begin(), f.end(), "1000X"), last ? 1 : 0) << "file " << k;
        EXPECT_EQ(!f.empty() && f.back().starts_with("N Total zanPATTERN count = "), last) << "file " << k;
        if (k > 0) {
            ASSERT_GE(f.size(), kContinuationStart.size());
            EXPECT_EQ(std::vector<std::string>(f.begin(), f.begin() + 6), kContinuationStart) << "file " << k;
            EXPECT_EQ(std::count(f.begin(), f.end(), "N$      zanPATTERN Window Version 1.32"), 0);
        }
    }
    EXPECT_EQ(g.files.back().back(), "N Total zanPATTERN count = " + std::to_string(sum));
    EXPECT_EQ(g.counts.vectors, static_cast<std::int64_t>(sum));
}

// With a maximum of 1 every group start from step 9 on breaks the file: one file for the header steps,
// one per group, one for the last step (a group start of its own).
INSTANTIATE_TEST_SUITE_P(Runs, SplitTest,
                         ::testing::Values(SplitCase{"NoLimit", false, 1, 4, 0, 1},
                                           SplitCase{"NegativeIsNoLimit", false, 1, 4, -5, 1},
                                           SplitCase{"AboveTheRun", false, 1, 4, 1000000, 1},
                                           SplitCase{"EveryGroupIsp", false, 1, 4, 1, 1 + 5 + 1},
                                           SplitCase{"EveryGroupJtag", true, 1, 4, 1, 1 + 5 + 1},
                                           SplitCase{"SomeGroupsIsp", false, 2, 20, 2000, 0},
                                           SplitCase{"SomeGroupsJtag", true, 2, 20, 2000, 0}),
                         [](const auto& info) { return info.param.name; });

// A header file is copied into every file, and a continuation file starts with one more 0000X.
TEST(Split, EveryFileGetsTheHeaderCopy) {
    TempDir dir;
    const std::string head = dir.write("head.txt", "N$ fixture 12\n");
    const Generated g = generate(dir, synthetic_stream({.row_groups = 3}), {.max_per_file = 1, .header_file = head});
    ASSERT_EQ(g.counts.result, result::kOk);
    ASSERT_GT(g.files.size(), 2u);
    for (std::size_t k = 0; k < g.files.size(); ++k) {
        ASSERT_FALSE(g.files[k].empty());
        EXPECT_EQ(g.files[k][0], "N$ fixture 12");
        if (k > 0) {
            EXPECT_EQ(g.files[k][1], "0000X");
        }
    }
}

// The ISP return move (MODE high, SDI high, one clock, both low) would leave a TAP in Update-DR or
// Select-DR: no JTAG file uses it once the boundary-scan enable (shifted in ISP mode) is done.
TEST(Split, JtagContinuationReturnsByTheJtagStateMove) {
    TempDir dir;
    const Generated g =
        generate(dir, synthetic_stream({.devices = 2, .row_groups = 6, .jtag = true}), {.max_per_file = 1});
    ASSERT_EQ(g.counts.result, result::kOk);
    const std::vector<std::string> isp_return = {"0100X", "0101X", "0111X", "0101X", "0100X", "0000X"};
    ASSERT_GT(g.files.size(), 2u);
    for (std::size_t k = 0; k < g.files.size(); ++k) {
        const auto& f = g.files[k];
        const auto enabled = std::find(f.begin(), f.end(), "N End of the bscanEN sequence");
        ASSERT_NE(enabled, f.end()) << "file " << k;
        EXPECT_EQ(std::search(enabled, f.end(), isp_return.begin(), isp_return.end()), f.end()) << "file " << k;
    }
}

}  // namespace
}  // namespace torvex::ate::test
