// Rules of Check, Run, start-up and the File commands that a change could drop unseen: the last result
// shown again after an unsuccessful run, a failed scan, a failed Read & Save, the Read & Save, Checksum
// and Verify checks, the board released at the end of every command, suppressed statuses, File New's
// default devices and Save As asking before it overwrites.
#include <gtest/gtest.h>

#include "shell/commands/chain_commands.h"
#include "shell/commands/file_commands.h"
#include "shell/commands/startup.h"
#include "tests/shell/chain_rig.h"

namespace torvex::shell::test {
namespace {

constexpr std::uint16_t kLpt1Data = 0x378;
constexpr std::uint8_t kReleased = 0x18;  // ISPEN and bit 4 high, every other line low

std::vector<std::string> statuses(ChainRig& rig) {
    std::vector<std::string> out;
    for (const ConfigRow& row : rig.session.setup().rows()) out.push_back(row.status);
    return out;
}

// An unsuccessful run whose last row failed shows that row's result once more after the outcome line.
TEST(CommandRules, UnsuccessfulRunShowsTheLastResultAgain) {
    ChainRig rig(board_text({"zanKMR4210"}));
    const std::string file = rig.fuse_file("a.jed", 1, 3);
    rig.setup_rows({"4210 V " + file});
    EXPECT_FALSE(run_operation(rig.session));
    EXPECT_TRUE(
        rig.log().ends_with("\tPerforming operation: Verify.\r\n"
                            "\r\n\tUnsuccessful program verification.\r\n"
                            "\r\nRun Operation: unsuccessful.\r\n"
                            "\r\n\tUnsuccessful program verification.\r\n"
                            "\r\n\r\n"))
        << rig.log();
}

// A scan that fails (SDO stuck high: nothing answers) fails every row, in Check and in Run, with its text.
TEST(CommandRules, FailedScanFailsEveryRow) {
    const std::string not_found = "\r\n\tDevice is unrecognizable.\r\n";
    for (const bool run : {false, true}) {
        ChainRig rig(board_text({"zanKMR4210", "zanWXS07"}, "cable looped\nsdo-stuck 1\n"));
        rig.setup_rows({"4210 NOP", "WXS07 NOP"});
        EXPECT_FALSE(run ? run_operation(rig.session) : check_configuration_setup(rig.session));
        const std::string expected = run ? not_found + "\r\nRun Operation: unsuccessful.\r\n" + not_found + "\r\n\r\n"
                                         : not_found + "\r\nCheck configuration setup: unsuccessful.\r\n\r\n\r\n";
        EXPECT_EQ(rig.log(), expected) << run;
        EXPECT_EQ(statuses(rig), (std::vector<std::string>{"FAIL", "FAIL"})) << run;
    }
}

// A Read & Save that cannot write its file fails its row and the run.
TEST(CommandRules, FailedReadAndSaveMakesTheRunUnsuccessful) {
    ChainRig rig(board_text({"zanKMR4210"}));
    rig.setup_rows({"4210 RS " + rig.dir.file("no-such-folder/r.jed")});
    EXPECT_FALSE(run_operation(rig.session));
    EXPECT_EQ(statuses(rig), std::vector<std::string>{"FAIL"});
    EXPECT_NE(rig.log().find("\tPerforming operation: Read & Save.\r\n\r\n\tError opening output file.\r\n"),
              std::string::npos)
        << rig.log();
}

// The checks of a secured part's rows: Read & Save (without a file name too) and Checksum refuse it with
// their own texts; Verify makes its security test even after its file check failed.
TEST(CommandRules, RowChecksOfASecuredPart) {
    struct Case {
        const char* row;
        const char* findings;
    } cases[] = {
        {"4210 RS", "\tFile name not entered.\r\n\tCannot perform Read & Save; security fuse is set.\r\n"},
        {"4210 C", "\tCannot perform Checksum; security fuse is set.\r\n"},
        {"4210 V", "\tFile name not entered.\r\n\tCannot perform Verify; security fuse is set.\r\n"},
        {"5110 RS r.jed",
         "\tThe configured device type 5110 does not match the board device 4210.\r\n"
         "\tCannot perform Read & Save; security fuse is set.\r\n"},
    };
    for (const Case& c : cases) {
        ChainRig rig(board_text({"zanKMR4210"}, "cable looped\n", {"security on\n"}));
        rig.setup_rows({c.row});
        EXPECT_FALSE(check_configuration_setup(rig.session)) << c.row;
        EXPECT_NE(rig.log().find(std::string(c.findings) + "\tCheck configuration setup: failed.\r\n"),
                  std::string::npos)
            << c.row << "\n"
            << rig.log();
        EXPECT_EQ(statuses(rig), std::vector<std::string>{"FAIL"}) << c.row;
    }
}

// Check, Run (successful or not) and start-up leave the board released: ISPEN high, the devices idle.
TEST(CommandRules, EveryCommandLeavesTheBoardReleased) {
    struct Case {
        const char* name;
        bool (*command)(ShellSession&);
        const char* row;
    } cases[] = {
        {"check", check_configuration_setup, "4210 NOP"},
        {"run", run_operation, "4210 NOP"},
        {"failed run", run_operation, "4210 V"},
        {"start-up",
         [](ShellSession& s) {
             start_session(s);
             return true;
         },
         "4210 NOP"},
    };
    for (const Case& c : cases) {
        ChainRig rig(board_text({"zanKMR4210"}));
        rig.setup_rows({c.row});
        rig.engine.select_lpt_port(1);
        ASSERT_EQ(rig.engine.get_daisychain_elements(), result::kOk);  // the board held in ISP operation
        ASSERT_NE(rig.board->read(kLpt1Data), kReleased);
        c.command(rig.session);
        EXPECT_EQ(rig.board->read(kLpt1Data), kReleased) << c.name;
        EXPECT_EQ(rig.board->device_state(1), "idle") << c.name;
    }
}

// With the status suppressed (the stream's check), a whole-chain failure leaves the rows to the caller.
TEST(CommandRules, SuppressedStatusStaysClearedOnAWholeChainFailure) {
    ChainRig rig(board_text({"zanKMR4210", "zanWXS07"}, "cable absent\n"));
    rig.setup_rows({"4210 NOP", "WXS07 NOP"});
    rig.session.suppress_status = true;
    EXPECT_FALSE(check_configuration_setup(rig.session));
    EXPECT_EQ(statuses(rig), (std::vector<std::string>{" ", " "}));
}

// File New starts every row on the first device of the list, whatever an earlier Scan Board left.
TEST(CommandRules, FileNewResetsTheDefaultDevices) {
    ChainRig rig(board_text({"zanKMR4210"}));
    rig.session.setup().default_device_table().fill(5);
    rig.ui.device_counts = {3};
    file_new(rig.session);
    ASSERT_EQ(rig.session.setup().row_count(), 3);
    for (const ConfigRow& row : rig.session.setup().rows()) EXPECT_EQ(row.device, 0) << row.index;
}

// Save As asks before it overwrites an existing file (the dialog is told so).
TEST(CommandRules, SaveAsAsksBeforeItOverwrites) {
    ChainRig rig(board_text({"zanKMR4210"}));
    rig.setup_rows({"4210 NOP"});
    rig.ui.dialog_answers = {std::nullopt};
    EXPECT_EQ(file_save_as(rig.session), SaveOutcome::cancelled);
    ASSERT_EQ(rig.ui.dialogs.size(), 1u);
    EXPECT_TRUE(rig.ui.dialogs[0].save);
    EXPECT_TRUE(rig.ui.dialogs[0].confirm_overwrite);
}

}  // namespace
}  // namespace torvex::shell::test
