// Every tester's files read back by a reader of its own layout (tests/ate/format_readers.h): the parts in
// order in every file of a split run, and in a whole run the same clocks, expectations and waits as the
// zanPATTERN file of the same stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/ate/ate_rig.h"
#include "tests/ate/format_readers.h"

namespace torvex::ate::test {
namespace {

constexpr std::size_t kHeaderLines = 2;

Played play(Tester tester, const Generated& g, bool genrad_config) {
    Played p;
    bool level = false;
    long l200_line = 0;
    std::string pins;
    for (std::size_t n = 0; n < g.files.size(); ++n) {
        SCOPED_TRACE(g.names[n]);
        const auto& f = g.files[n];
        EXPECT_GE(f.size(), kHeaderLines);
        EXPECT_EQ(f[0], "! fixture 7");
        const FileShape shape{static_cast<int>(n), n + 1 == g.files.size(), kHeaderLines};
        switch (tester) {
            case Tester::hp3070:
            case Tester::hp3065: read_hp(f, shape, tester == Tester::hp3065, p, level); break;
            case Tester::genrad: read_genrad(f, shape, genrad_config, p, level); break;
            case Tester::tera1800: read_tera1800(f, shape, p, level); break;
            case Tester::teral200: read_teral200(f, shape, p, level, l200_line, pins); break;
            case Tester::zanpattern: read_zanpattern(f, p); break;
        }
    }
    return p;
}

long teradyne_ms(const std::vector<std::string>& zan) {
    long ms = 0;
    for (const std::string& l : zan)
        if (l.starts_with("N$ wait "))
            ms += std::max(1L, static_cast<long>(std::floor(*wait_microseconds(l) / 1000.0)));
    return ms;
}

bool same_with_repeats(const std::string& have, const std::string& want) {
    std::size_t k = 0;
    for (std::size_t j = 0; j < have.size(); ++j) {
        if (k < want.size() && have[j] == want[k])
            ++k;
        else if (j == 0 || have[j] != have[j - 1])
            return false;
    }
    return k == want.size();
}

struct FormatCase {
    std::string name;
    Tester tester;
    bool jtag;
};

class FormatLayoutTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatLayoutTest, PlaysWhatTheZanPatternFilePlays) {
    const FormatCase& c = GetParam();
    TempDir dir;
    const std::string header = dir.write("head.txt", "! fixture 7\n! line two\n");
    const std::string config = dir.write("gr.cfg", "pins 4\nrate 1\n");
    const stream::TurboStream s = synthetic_stream({.devices = 3, .row_groups = 3, .jtag = c.jtag});
    const VectorOptions base{.header_file = header, .genrad_config = config};
    VectorOptions zan_options = base;
    const Generated zan = generate(dir, s, zan_options, "Z");
    VectorOptions options = base;
    options.tester = c.tester;
    const Generated whole = generate(dir, s, options, "W");
    ASSERT_EQ(zan.counts.result, result::kOk);
    ASSERT_EQ(whole.counts.result, result::kOk) << whole.counts.problem;
    ASSERT_EQ(whole.files.size(), 1u);
    Played want;
    read_zanpattern(zan.files[0], want);
    const Played have = play(c.tester, whole, true);
    EXPECT_EQ(have.edges, want.edges);
    const bool carried = c.tester == Tester::hp3070 || c.tester == Tester::hp3065 || c.tester == Tester::tera1800;
    if (c.jtag && carried) {
        // A clock's expectation waits for the next clock's low half, so it can come after a compare of a
        // vector without a clock; and a clock-return compares only the vector before it, so one still
        // carried is dropped. None is invented.
        const auto count = [](const std::string& e, char c) { return std::count(e.begin(), e.end(), c); };
        EXPECT_LE(count(have.expects, 'H'), count(want.expects, 'H'));
        EXPECT_LE(count(have.expects, 'L'), count(want.expects, 'L'));
        EXPECT_GT(have.expects.size(), want.expects.size() / 2);
    } else {
        // The same expectations in order; a clock-return after a compared clock compares it once more.
        EXPECT_TRUE(same_with_repeats(have.expects, want.expects)) << have.expects << "\n" << want.expects;
    }
    if (c.tester == Tester::tera1800 || c.tester == Tester::teral200)
        EXPECT_EQ(have.wait_ms, teradyne_ms(zan.files[0]));
    else
        EXPECT_EQ(have.wait_count, want.wait_count);

    // Split: every file has its header copy, opener and closer; the one-time blocks only the first.
    options.max_per_file = 300;
    const Generated split = generate(dir, s, options, "S");
    ASSERT_EQ(split.counts.result, result::kOk);
    EXPECT_GT(split.files.size(), 2u);
    play(c.tester, split, true);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FormatLayoutTest,
    ::testing::Values(FormatCase{"Hp3070", Tester::hp3070, false}, FormatCase{"Hp3065", Tester::hp3065, false},
                      FormatCase{"GenRad", Tester::genrad, false}, FormatCase{"Tera1800", Tester::tera1800, false},
                      FormatCase{"TeraL200", Tester::teral200, false}, FormatCase{"Hp3070Jtag", Tester::hp3070, true},
                      FormatCase{"TeraL200Jtag", Tester::teral200, true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace torvex::ate::test
