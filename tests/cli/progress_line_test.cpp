// The progress line's share done, its time left by the board's clock, and how often a logged line comes.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cli/progress_line.h"

namespace torvex::cli {
namespace {

// The board's and the wall's clocks as the test sets them.
struct Clocks {
    std::uint32_t board_ms = 0;
    std::uint64_t wall_ms = 0;
};

ProgressOptions options_for(ProgressStyle style, std::ostream& out, Clocks& clocks, bool with_board) {
    ProgressOptions options{.style = style, .out = &out};
    if (with_board) options.board_ms = [&clocks] { return clocks.board_ms; };
    options.wall_ms = [&clocks] { return clocks.wall_ms; };
    return options;
}

// Half of one walk done after `elapsed` of board time: as much again is left.
TEST(ProgressLine, TimeLeftFollowsTheBoardClock) {
    struct Case {
        std::uint32_t elapsed_ms;
        int done;  // of 100 rows
        bool with_board;
        const char* shown;
    } cases[] = {
        {10000, 50, true, "(50%, about 10 s left)"},
        {30000, 25, true, "(25%, about 1 min 30 s left)"},
        {999, 50, true, "(50%)"},     // under a second of board time says too little
        {10000, 0, true, "(0%)"},     // nothing done yet: no rate
        {10000, 50, false, "(50%)"},  // no board (vector generation): no time left
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        Clocks clocks{.board_ms = 5000};
        ProgressLine line(options_for(ProgressStyle::redrawn, out, clocks, c.with_board));
        line.array("zanKMR4210", "program", 0, 100);
        clocks.board_ms += c.elapsed_ms;
        line.array("zanKMR4210", "program", c.done, 100);
        const std::string last = out.str().substr(out.str().rfind("\r\033[K"));
        EXPECT_EQ(last, "\r\033[KzanKMR4210 program, array row " + std::to_string(c.done + 1) + " of 100 " + c.shown)
            << c.elapsed_ms << " " << c.done;
    }
}

// A log gets whole lines: the first report at once, then one at most every interval, never a rewrite.
TEST(ProgressLine, LoggedLinesComeAtMostOncePerInterval) {
    std::ostringstream out;
    Clocks clocks;
    ProgressLine line(options_for(ProgressStyle::logged, out, clocks, false));
    const std::vector<std::uint64_t> report_times = {0,
                                                     1000,
                                                     kLoggedProgressIntervalMs - 1,
                                                     kLoggedProgressIntervalMs,
                                                     kLoggedProgressIntervalMs + 10,
                                                     2 * kLoggedProgressIntervalMs};
    for (std::size_t k = 0; k < report_times.size(); ++k) {
        clocks.wall_ms = report_times[k];
        line.step("row", static_cast<int>(k), 10);
        line.clear();  // a message between reports takes nothing away from a log
    }
    EXPECT_EQ(out.str(),
              "progress: row 1 of 10 (0%)\n"
              "progress: row 4 of 10 (30%)\n"
              "progress: row 6 of 10 (50%)\n");
    // The end of the work, and a new one: its first report comes at once again.
    line.step("row", 10, 10);
    clocks.wall_ms += 1;
    line.step("row", 0, 2);
    EXPECT_TRUE(out.str().ends_with("progress: row 1 of 2 (0%)\n")) << out.str();
}

TEST(ProgressLine, NoneDrawsNothingButKnowsTheStep) {
    std::ostringstream out;
    Clocks clocks;
    ProgressLine line(options_for(ProgressStyle::none, out, clocks, true));
    line.step("row", 2, 4);
    line.array("zanWXS07", "verify", 3, 16);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(line.current_step(), 3);
    line.step("row", 4, 4);
    EXPECT_EQ(line.current_step(), std::nullopt);
}

}  // namespace
}  // namespace torvex::cli
