// The progress line's share done, its time left by the board's clock, and how often a logged line comes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/progress_line.h"
#include "tests/cli/progress_frames.h"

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
        clocks.wall_ms += kRedrawIntervalMs;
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
    // The end of the work (the last row was worked on): its 100% line at once. A new work's first report too.
    clocks.wall_ms += 1;
    line.step("row", 9, 10);
    line.step("row", 10, 10);
    EXPECT_TRUE(out.str().ends_with("progress: row 10 of 10 (100%)\n")) << out.str();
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

// The walks of one program and verify on a zanKMR part (program, verify, verify at the high level) and a
// setup's rows around them: one share that never falls, 100% only once the last row's work has ended.
TEST(ProgressLine, OneShareRisesOverEveryWalkAndEveryRow) {
    std::ostringstream out;
    Clocks clocks;
    ProgressLine line(options_for(ProgressStyle::redrawn, out, clocks, true));
    const auto walk = [&](std::string_view work, int walks_after) {
        for (int done = 0; done <= 96; ++done) {
            clocks.wall_ms += kRedrawIntervalMs;  // every report drawn
            clocks.board_ms += 40;
            line.array("zanKMR4210", work, done, 96, walks_after);
        }
    };
    for (int row = 0; row < 3; ++row) {
        line.step("row", row, 3);
        walk("program", 2);
        walk("verify", 1);
        walk("verify (high level)", 0);
    }
    line.step("row", 3, 3);
    const test::ProgressFrames f = test::progress_frames(out.str());
    ASSERT_GT(f.frames.size(), 3u * 3 * 96);
    EXPECT_TRUE(std::is_sorted(f.shares.begin(), f.shares.end()));
    EXPECT_EQ(f.shares.front(), 0);
    EXPECT_EQ(f.shares.back(), 100);
    EXPECT_EQ(std::count(f.shares.begin(), f.shares.end(), 100), 1) << "100% before the end";
    EXPECT_EQ(f.frames.back(), "row 3 of 3: zanKMR4210 verify (high level), array row 96 of 96 (100%)");
    EXPECT_TRUE(f.kept.back());
    // Half way through the middle row's program walk: a sixth of a row past a third of the work; the board
    // time left is the time so far (13.6 s) for each share done, over the share to come.
    const auto middle = std::ranges::find_if(f.frames, [](const std::string& s) {
        return s.starts_with("row 2 of 3: zanKMR4210 program, array row 49 of");
    });
    ASSERT_NE(middle, f.frames.end());
    EXPECT_TRUE(middle->ends_with(" (38%, about 21 s left)")) << *middle;
}

// A steady run of rows alike (an erase, a program walk whose rows take 22 or 42 ms as the fuse map has them,
// two quick verify walks whose rows take twice their pulses): the time left comes from the board time
// planned for the rows, walks and rows to come, at the pace programmed and read rows each kept against their
// plan, so once the first row has ended it never goes up by more than a second from one redraw to the next,
// however unlike the walks are, and stays near the board time that really is left. Without a plan it is the time so far for each
// share done, which rises in every program walk (a third of a row's share, most of its time).
TEST(ProgressLine, TimeLeftFromThePlanDoesNotJump) {
    constexpr int kSteps = 6, kRows = 96;
    constexpr std::uint32_t kEraseMs = 500, kVerifyRowMs = 4;
    const PlannedTime program{.row_ms = 42, .after_ms = 2 * kRows * kVerifyRowMs, .program = true};
    for (const bool with_plan : {true, false}) {
        std::ostringstream out;
        Clocks clocks;
        ProgressLine line(options_for(ProgressStyle::redrawn, out, clocks, true));
        // After each report, the time left the line shows and the board time really left (known at the end).
        std::vector<std::pair<int, std::uint32_t>> shown;
        const auto report = [&](std::string_view work, int done, int walks_after, PlannedTime planned) {
            clocks.wall_ms += kRedrawIntervalMs / 12 + 1;  // a redraw every twelve rows or so
            line.array("zanKMR4210", work, done, kRows, walks_after, with_plan ? planned : PlannedTime{});
            const std::string text = out.str();
            if (const auto left = test::seconds_left(text.substr(text.rfind("\r\033[K"))))
                shown.emplace_back(*left, clocks.board_ms);
        };
        for (int step = 0; step < kSteps; ++step) {
            line.step("row", step, kSteps);
            clocks.board_ms += kEraseMs;
            for (int done = 0; done <= kRows; ++done) {
                if (done > 0) clocks.board_ms += done % 2 ? 42 : 22;
                report("program", done, 2, program);
            }
            for (const int walks_after : {1, 0}) {
                const PlannedTime verify{.row_ms = kVerifyRowMs, .after_ms = walks_after * kRows * kVerifyRowMs};
                for (int done = 0; done <= kRows; ++done) {
                    if (done > 0) clocks.board_ms += 2 * kVerifyRowMs;  // the steps around a read take longer
                    report(walks_after ? "verify" : "verify (high level)", done, walks_after, verify);
                }
            }
        }
        line.step("row", kSteps, kSteps);
        const std::uint32_t end_ms = clocks.board_ms;
        ASSERT_FALSE(shown.empty()) << "no time left shown";
        int worst_rise = 0, worst_error = 0;
        for (std::size_t k = 0; k < shown.size(); ++k) {
            const auto [left, board_ms] = shown[k];
            // Once a row has ended (the first row learns how its reads keep to their plan), the estimate does
            // not go up and holds within a fifth of the whole run.
            if (board_ms <= end_ms / kSteps) continue;
            if (shown[k - 1].second > end_ms / kSteps) worst_rise = std::max(worst_rise, left - shown[k - 1].first);
            worst_error = std::max(worst_error, std::abs(left - static_cast<int>((end_ms - board_ms) / 1000)));
        }
        if (with_plan) {
            EXPECT_LE(worst_rise, 1) << "the time left went up between two redraws";
            EXPECT_LE(worst_error, static_cast<int>(end_ms / 1000 / 5)) << "of " << end_ms / 1000 << " s";
        } else {
            EXPECT_GT(worst_rise, 1) << "without a plan the extrapolation jumps (what the plan mends)";
        }
    }
}

// A run that stops before its last row (a failure that ends it) never shows 100%: the line goes.
TEST(ProgressLine, WorkCutShortIsTakenAwayWithout100) {
    std::ostringstream out;
    Clocks clocks;
    ProgressLine line(options_for(ProgressStyle::redrawn, out, clocks, false));
    line.step("row", 0, 4);
    clocks.wall_ms += kRedrawIntervalMs;
    line.step("row", 1, 4);
    line.step("row", 4, 4);
    EXPECT_EQ(out.str(), "\r\033[Krow 1 of 4 (0%)\r\033[Krow 2 of 4 (25%)\r\033[K");
    // A walk that never ends (the operation failed in it) is taken away when the line goes.
    std::ostringstream alone;
    {
        ProgressLine op(options_for(ProgressStyle::redrawn, alone, clocks, false));
        op.array("zanKMR4210", "program", 0, 96, 2);
    }
    EXPECT_EQ(alone.str(), "\r\033[KzanKMR4210 program, array row 1 of 96 (0%)\r\033[K");
}

// Never wider than the terminal less one column; the share and time left stay when the words are cut;
// a resize redraws at once in the new width.
TEST(ProgressLine, ClippedToTheTerminalAndRedrawnAfterAResize) {
    std::ostringstream out;
    Clocks clocks;
    int columns = 40;
    bool resized = false;
    ProgressOptions options = options_for(ProgressStyle::redrawn, out, clocks, false);
    options.columns = [&] { return columns; };
    options.resized = [&] { return std::exchange(resized, false); };
    ProgressLine line(std::move(options));
    line.step("row", 0, 60);
    line.array("zanKMR4210", "verify (high level)", 0, 96, 0);  // within the tenth of a second: not drawn
    resized = true;
    columns = 30;
    line.array("zanKMR4210", "verify (high level)", 1, 96, 0);
    const test::ProgressFrames f = test::progress_frames(out.str());
    ASSERT_EQ(f.frames.size(), 2u) << out.str();
    EXPECT_EQ(f.frames[0], "row 1 of 60 (0%)");
    EXPECT_EQ(f.frames[1], "row 1 of 60: zanKMR4210  (0%)");
    EXPECT_EQ(f.frames[1].size(), 29u);
}

// Reports come once per array row, thousands a second on a simulated board: at most ten are drawn a second.
TEST(ProgressLine, AtMostTenRedrawsASecond) {
    std::ostringstream out;
    Clocks clocks;
    ProgressLine line(options_for(ProgressStyle::redrawn, out, clocks, false));
    for (int done = 0; done < 1000; ++done) {
        clocks.wall_ms += 1;  // one second in all
        line.array("zanWXS07", "verify", done, 1000, 0);
    }
    EXPECT_EQ(test::progress_frames(out.str()).frames.size(), 10u);
}

}  // namespace
}  // namespace torvex::cli
