// Simulate ATE Testing's OK: the number of files checked with the dialog's range text, the values kept,
// the port assigned first when there is none, the missing cable, and a replay on a simulated board.
#include <gtest/gtest.h>

#include <set>

#include "engine/result_text.h"
#include "shell/commands/ate_simulation.h"
#include "tests/shell/chain_rig.h"

namespace torvex::shell::test {
namespace {

// The refused texts are numbers outside the range, text that is no number, an empty field and a
// number with letters behind it. Unlike the vector maximum of the generation dialog, where "12abc"
// reads as 12, "12x" is refused here.
TEST(SimulationOk, ANumberOfFilesOutsideTheRangeKeepsTheDialogOpen) {
    for (const char* typed : {"5001", "-1", "abc", "", "12x", "99999999999"}) {
        ChainRig rig(board_text({"zanKMR4210"}));
        // With a port already assigned, the refusal can only come from the number of files.
        rig.engine.select_lpt_port(1);
        // The starting values differ from the typed ones, so any overwrite by a refused OK would
        // show.
        SimulationOptions options{0, "KEPT", 3};
        const SimulationResult r = run_simulation_ok(rig.session, options, {0, rig.dir.file("B"), typed});
        EXPECT_FALSE(r.close_dialog) << typed;
        EXPECT_FALSE(r.started) << typed;
        ASSERT_EQ(rig.ui.boxes.size(), 1u) << typed;
        EXPECT_EQ(rig.ui.boxes[0].text, kSimulationCountRangeText);
        EXPECT_EQ(rig.ui.boxes[0].title, kSimulationDialogTitle);
        EXPECT_EQ(options.base_name, "KEPT") << "a refused OK keeps the values of the last one";
        EXPECT_EQ(rig.ui.messages, "");
        EXPECT_EQ(rig.ui.wait_depth, 0);
    }
}

TEST(SimulationOk, NoFilesVerifyNothingAndTheValuesAreKept) {
    ChainRig rig(board_text({"zanKMR4210"}));
    rig.engine.select_lpt_port(1);
    SimulationOptions options;
    const SimulationResult r = run_simulation_ok(rig.session, options, {0, rig.dir.file("BOARD1.tst"), " 0 "});
    EXPECT_TRUE(r.close_dialog);
    EXPECT_FALSE(r.successful);
    EXPECT_EQ(rig.ui.messages, "No vector compared SDO: the replay verified nothing.\r\nEnd ATE Download: Failed.\r\n");
    EXPECT_EQ(options.base_name, rig.dir.file("BOARD1"));
    EXPECT_EQ(options.file_count, 0);
    EXPECT_EQ(simulation_fields(options).file_count, "0");
}

TEST(SimulationOk, WithNoPortAssignedTheFirstOkAssignsOneAndTheNextPlays) {
    ChainRig rig(board_text({"zanKMR4210"}));
    rig.dir.write("B0.tst", "1000H\n");
    SimulationOptions options;
    ASSERT_FALSE(rig.session.port_selected());
    // The first OK spends itself on finding the port: it selects LPT1, plays nothing and leaves
    // the dialog open. The same call repeated then finds the port assigned and replays the file.
    const SimulationResult first = run_simulation_ok(rig.session, options, {0, rig.dir.file("B"), "1"});
    EXPECT_FALSE(first.started);
    EXPECT_FALSE(first.close_dialog);
    EXPECT_EQ(rig.engine.context().lpt_number, 1);
    EXPECT_EQ(rig.ui.messages.find("Downloading"), std::string::npos);
    const SimulationResult second = run_simulation_ok(rig.session, options, {0, rig.dir.file("B"), "1"});
    EXPECT_TRUE(second.close_dialog);
    EXPECT_TRUE(second.successful) << rig.ui.messages;
    EXPECT_EQ(second.vectors, 1);
}

TEST(SimulationOk, NoCableOnAnyPortIsResultMinus5) {
    ChainRig rig(board_text({"zanKMR4210"}, "cable absent\n"));
    // The port is assigned beforehand so that this OK gets past port selection and meets the
    // missing cable.
    rig.engine.select_lpt_port(1);
    rig.dir.write("B0.tst", "1000H\n");
    SimulationOptions options;
    const SimulationResult r = run_simulation_ok(rig.session, options, {0, rig.dir.file("B"), "1"});
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.close_dialog);
    // The expected words come from the engine's own text function, so this test ties the result
    // code to its message without repeating the wording.
    const auto text = engine_result_text(result::kNoCable, 0, nullptr, 1);
    ASSERT_TRUE(text);
    EXPECT_NE(rig.ui.messages.find(*text), std::string::npos) << rig.ui.messages;
    EXPECT_EQ(rig.ui.messages.find("Downloading"), std::string::npos);
}

// On the board: ISPEN high holds every device and SDO reads 1; in idle with ISPEN low the first SDO is
// the last device's ID cell 0.
TEST(SimulationOk, ReplaysOnASimulatedBoardAndEndsItsProgressReport) {
    ChainRig rig(board_text({"zanKMR4210"}));
    rig.engine.select_lpt_port(1);
    std::string file = "N$  hold\n1000H\n";
    for (int i = 0; i < 5000; ++i) file += "1000H\n";
    rig.dir.write("B0.tst", file);
    rig.dir.write("B1.tst", "1000L\n");
    std::set<int> totals;
    rig.ui.on_progress = [&](int, int total) { totals.insert(total); };
    SimulationOptions options;
    const SimulationResult r = run_simulation_ok(rig.session, options, {0, rig.dir.file("B"), "2"});
    // Each file is reported as it starts (of two files) and with its lines once read, the one-line file too;
    // every file played, the report ends at the last file's last line.
    EXPECT_EQ(totals, (std::set<int>{1, 2, 5002}));
    EXPECT_TRUE(r.close_dialog);
    EXPECT_FALSE(r.successful);
    EXPECT_EQ(r.files_played, 2);
    EXPECT_EQ(r.files_failed, 1);
    EXPECT_EQ(r.vectors, 5001);
    EXPECT_NE(rig.ui.messages.find("SDO = H, expected L line = 1 vector # = 5001 \r\n"), std::string::npos)
        << rig.ui.messages;
    EXPECT_EQ(rig.ui.last_progress.first, rig.ui.last_progress.second) << "the report is ended";
    EXPECT_EQ(rig.ui.wait_depth, 0);
}

// Stop pressed as a file starts (its line 0) or at its report of line 4096: the replay ends before the
// next line, the second file is never played, the run ends stopped, and the board is released.
TEST(SimulationOk, AStopEndsTheReplayBeforeTheNextLineAndReleasesTheBoard) {
    struct Case {
        int stop_at_line;
        std::int64_t vectors;
    };
    for (const Case c : {Case{0, 0}, Case{4096, 4096}}) {
        ChainRig rig(board_text({"zanKMR4210"}));
        rig.engine.select_lpt_port(1);
        std::string file;
        for (int i = 0; i < 5000; ++i) file += "1000H\n";
        rig.dir.write("B0.tst", file);
        rig.dir.write("B1.tst", "1000H\n");
        rig.ui.on_progress = [&](int done, int) {
            if (done == c.stop_at_line) rig.session.request_stop();
        };
        SimulationOptions options;
        const SimulationResult r = run_simulation_ok(rig.session, options, {0, rig.dir.file("B"), "2"});
        EXPECT_TRUE(r.stopped) << c.stop_at_line;
        EXPECT_FALSE(r.successful) << c.stop_at_line;
        EXPECT_EQ(r.vectors, c.vectors) << c.stop_at_line;
        EXPECT_EQ(r.files_played, 1) << c.stop_at_line;
        EXPECT_EQ(rig.ui.messages.find("B1.tst"), std::string::npos) << rig.ui.messages;
        // The stopped file is said to be stopped, then the person's stop, then the run's end: in that order.
        const std::string stopped_line = "ATE Download: Stopped In File " + rig.dir.file("B0.tst") + " at line " +
                                         std::to_string(c.stop_at_line) + ":\r\n";
        EXPECT_TRUE(rig.ui.messages.ends_with(stopped_line + std::string(kStoppedByUserText) +
                                              "End ATE Download: Stopped.\r\n"))
            << rig.ui.messages;
        EXPECT_EQ(rig.ui.messages.find("Fail"), std::string::npos) << "a stopped file is not a failed one";
        EXPECT_EQ(r.files_failed, 0);
        EXPECT_EQ(rig.board->read(0x378), 0x18) << "released: ISPEN and bit 4 high, every other line low";
        EXPECT_EQ(rig.ui.wait_depth, 0);
    }
}

}  // namespace
}  // namespace torvex::shell::test
