// The report over records: boards counted once per setup and day, first-pass yield by each board's first
// run of the day, failures by code, the mean board time over runs with an outcome.
#include <gtest/gtest.h>

#include <sstream>

#include "production/history_output.h"
#include "production/report.h"

namespace torvex::production {
namespace {

// Builds run records in memory and checks the report and the CSV made from them, with no database
// or process involved. The helper fills the fields that the report tests vary and leaves the
// others at their defaults; a test adds a board id or rows to the record afterwards. The report
// needs the records as one list, since a board's first run of the day can only be told from the
// runs beside it.
RunRecord run(std::int64_t id, std::string setup, std::string started, std::optional<std::int64_t> serial,
              std::string status, std::optional<std::int64_t> code, std::optional<std::int64_t> ms) {
    RunRecord r;
    r.id = id;
    r.start.setup_path = std::move(setup);
    r.start.started = std::move(started);
    r.serial = serial;
    r.status = std::move(status);
    r.code = code;
    r.board_ms = ms;
    return r;
}

TEST(Report, CountsBoardsYieldFailuresAndTimePerSetupAndDay) {
    const std::vector<RunRecord> runs{
        run(1, "a.dld", "2027-01-04T08:00:00.000Z", 1000, "pass", 0, 100),
        run(2, "a.dld", "2027-01-04T08:01:00.000Z", 1001, "fail", -3, 50),
        run(3, "a.dld", "2027-01-04T08:02:00.000Z", 1001, "pass", 0, 150),  // the retest: not a first pass
        run(4, "a.dld", "2027-01-04T08:03:00.000Z", 1002, "started", std::nullopt, std::nullopt),
        run(5, "a.dld", "2027-01-05T08:00:00.000Z", 1001, "pass", 0, 200),  // a new day: its first run there
        run(6, "b.dld", "2027-01-04T09:00:00.000Z", std::nullopt, "fail", -5, 10),
    };
    const auto lines = production_report(runs);
    ASSERT_EQ(lines.size(), 3u);
    const ReportLine& a = lines[0];
    EXPECT_EQ(a.setup, "a.dld");
    EXPECT_EQ(a.day, "2027-01-04");
    EXPECT_EQ(a.runs, 4);
    EXPECT_EQ(a.boards, 3);
    // Only 1000 passed at its first run: 1001 failed before its retest passed, and 1002 has no
    // outcome, which leaves 1 of 3 boards.
    EXPECT_EQ(a.first_pass, 1);
    EXPECT_DOUBLE_EQ(a.first_pass_yield, 1.0 / 3.0);
    EXPECT_EQ(a.failures, (std::map<std::string, int>{{"-3", 1}, {std::string(kNoOutcomeCause), 1}}));
    // This is (100 + 50 + 150) / 3; run 4 has no time and is not in the divisor.
    EXPECT_DOUBLE_EQ(a.mean_board_ms, 100.0);
    EXPECT_EQ(lines[1].day, "2027-01-05");
    // Serial 1001 failed the day before, but its first run on this day passed, so it counts here.
    EXPECT_EQ(lines[1].first_pass, 1);
    EXPECT_EQ(lines[2].setup, "b.dld");
    EXPECT_EQ(lines[2].boards, 1);
    EXPECT_EQ(lines[2].first_pass_yield, 0.0);
    EXPECT_EQ(lines[2].failures.at("-5"), 1);
}

TEST(Report, UnidentifiedRunsAreEachABoardAndBarcodesIdentify) {
    RunRecord first = run(1, "a.dld", "2027-01-04T08:00:00.000Z", std::nullopt, "fail", -3, 1);
    RunRecord second = run(2, "a.dld", "2027-01-04T08:00:01.000Z", std::nullopt, "pass", 0, 1);
    EXPECT_EQ(production_report(std::vector{first, second})[0].boards, 2);
    // The shared id makes one board of the two runs; its first run failed, so the later pass is
    // not a first pass.
    first.start.board_id = second.start.board_id = "PCB-7";
    const auto line = production_report(std::vector{first, second})[0];
    EXPECT_EQ(line.boards, 1);
    EXPECT_EQ(line.first_pass, 0);
}

TEST(HistoryCsv, FieldsWithSeparatorsAreQuoted) {
    RunRecord r = run(7, "odd, \"name\".dld", "2027-01-04T08:00:00.000Z", 1000, "pass", 0, 5);
    r.rows.push_back({.position = 1, .device = "4210", .operation = "Program & Verify", .file = "a\nb.jed"});
    std::ostringstream out;
    write_history_csv(out, std::vector{r});
    const std::string text = out.str();
    // A quote inside a quoted field is doubled, and a line break stays as it is inside the quotes.
    EXPECT_NE(text.find("\"odd, \"\"name\"\".dld\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"a\nb.jed\""), std::string::npos) << text;
}

}  // namespace
}  // namespace torvex::production
