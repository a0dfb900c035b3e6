// Scan Board, Check Configuration Setup and Run Operation on simulated boards: the messages, the
// statuses and the log, byte for byte.
#include <gtest/gtest.h>

#include "shell/commands/chain_commands.h"
#include "shell/commands/file_commands.h"
#include "sim/board_description.h"
#include "tests/shell/chain_rig.h"

namespace torvex::shell::test {
namespace {

// Looks up the catalog's device table, whose row numbers fuse_file() takes. The result is
// dereferenced unchecked, so the model must be one the table knows. It is not the index into the
// session's DeviceList that edit_device() takes.
int row_of(const char* model) {
    return *find_row_by_model(model);
}

// Copies the status texts in row order, so that comparing with a whole vector also catches a
// missing or extra row.
std::vector<std::string> statuses(ChainRig& rig) {
    std::vector<std::string> out;
    for (const ConfigRow& row : rig.session.setup().rows()) out.push_back(row.status);
    return out;
}

// The start line goes to the message window but not to the log, so the tests below expect messages
// to equal this text plus the log's text.
const std::string kRunStart = "\r\nRun Operation: start.\r\n";
const std::string kCheckStart = "\r\nCheck configuration setup: start.\r\n";

// The run ends before its first "Index:" block when no cable is found, yet both rows must still be
// marked FAIL. The wait depth back at 0 shows that the early exit also ends any wait it began.
TEST(RunOperation, NoCableFailsEveryRowWithoutRowLines) {
    ChainRig rig(board_text({"zanKMR4210", "zanKMR5110"}, "cable absent\n"));
    rig.setup_rows({"4210 PV a.jed", "5110 V b.jed"});
    EXPECT_FALSE(run_operation(rig.session));
    const std::string expected_log =
        "\r\n\tDownload cable is not detected on LPT1.\r\n"
        "\r\nRun Operation: unsuccessful.\r\n"
        "\r\n\r\n";
    EXPECT_EQ(rig.ui.messages, kRunStart + expected_log);
    EXPECT_EQ(rig.log(), expected_log);
    EXPECT_EQ(statuses(rig), (std::vector<std::string>{"FAIL", "FAIL"}));
    EXPECT_EQ(rig.ui.wait_depth, 0);
}

// The cable answers here and only the power is off, which has its own message. Even a row with
// nothing to do gets FAIL, since the board was never reached.
TEST(RunOperation, CableWithoutPowerFailsEveryRowWithNoFurtherText) {
    ChainRig rig(board_text({"zanKMR4210"}, "cable looped\npower off\n"));
    rig.setup_rows({"4210 NOP"});
    EXPECT_FALSE(run_operation(rig.session));
    const std::string no_power = "\r\n\tThe zanTETHER Cable is detected on LPT1,\r\n\tbut the power is not ON.\r\n\r\n";
    EXPECT_EQ(rig.log(), no_power + "\r\nRun Operation: unsuccessful.\r\n\r\n\r\n");
    EXPECT_EQ(statuses(rig), std::vector<std::string>{"FAIL"});
}

// The counts are compared before any row is looked at: 3 devices against 4 rows gives no "Index:"
// block, and all four rows get FAIL, the three that would have matched included. Both commands
// must behave alike and differ only in their start and closing lines.
TEST(ChainCommands, ThreeDevicesAndFourRowsMismatch) {
    const std::string mismatch =
        "\r\nError:\tNumber of board devices (3) does not match \r\n\tnumber of configuration setup devices (4).\r\n";
    for (bool run : {false, true}) {
        ChainRig rig(board_text({"zanKMR4210", "zanKMR5110", "zanWXS07"}));
        rig.setup_rows({"4210 NOP", "5110 NOP", "WXS07 NOP", "WXS07 NOP"});
        const bool ok = run ? run_operation(rig.session) : check_configuration_setup(rig.session);
        EXPECT_FALSE(ok);
        const std::string tail = run ? "\r\nRun Operation: unsuccessful.\r\n\r\n\r\n"
                                     : "\r\nCheck configuration setup: unsuccessful.\r\n\r\n\r\n";
        EXPECT_EQ(rig.ui.messages, (run ? kRunStart : kCheckStart) + mismatch + tail) << run;
        EXPECT_EQ(rig.log(), mismatch + tail) << run;
        EXPECT_EQ(statuses(rig), (std::vector<std::string>(4, "FAIL"))) << run;
    }
}

// The device is set read-protected while the file is a proper one for a 4210, so the security fuse
// is the only ground for failure. It is found in the row's check, which is why the log has no
// "Performing operation" line.
TEST(RunOperation, ReadProtectedVerifyRowIsNotVerified) {
    ChainRig rig(board_text({"zanKMR4210"}, "cable looped\n", {"security on\n"}));
    const std::string file = rig.fuse_file("a.jed", row_of("4210"), 3);
    rig.setup_rows({"4210 V " + file});
    EXPECT_FALSE(run_operation(rig.session));
    const std::string expected_log =
        "\r\nIndex: 1,\tDevice: 4210\r\n"
        "\tCannot perform Verify; security fuse is set.\r\n"
        "\tCheck configuration setup: failed.\r\n"
        "\r\nRun Operation: unsuccessful.\r\n"
        "\r\n\r\n";
    EXPECT_EQ(rig.log(), expected_log);
    EXPECT_EQ(rig.ui.messages, kRunStart + expected_log);
    EXPECT_EQ(statuses(rig), std::vector<std::string>{"FAIL"});
}

// Declining leaves the old file and reads nothing: the row is not done and the run is not successful.
TEST(RunOperation, ReadAndSaveDeclinedAtTheDialogIsNotDone) {
    // The second device and its NOP row show that the run goes on to the next row after a declined
    // one.
    ChainRig rig(board_text({"zanKMR4210", "zanWXS07"}));
    // The stream that fills this file lives in its own braces, so it is closed and the text is on
    // disk before the command looks at the file.
    const std::string existing = rig.dir.file("old.jed");
    { std::ofstream(existing) << "keep me"; }
    rig.setup_rows({"4210 RS " + existing, "WXS07 NOP"});
    // Two answers are needed to decline: "no" to overwriting leads to the file dialog, and the
    // empty answer there cancels it.
    rig.ui.box_answers = {BoxAnswer::no};
    rig.ui.dialog_answers = {std::nullopt};
    EXPECT_FALSE(run_operation(rig.session));
    // An existing file is only a warning, so the check still passes. The refusal comes later, in
    // the operation, and leaves "No operation performed." in the log.
    const std::string expected_log =
        "\r\nIndex: 1,\tDevice: 4210\r\n"
        "\tWarning: file already exists.\r\n"
        "\tCheck configuration setup: passed.\r\n"
        "\tPerforming operation: Read & Save.\r\n"
        "\tNo operation performed.\r\n"
        "\r\nIndex: 2,\tDevice: WXS07\r\n"
        "\tCheck configuration setup: passed.\r\n"
        "\tNo operation.\r\n"
        "\r\nRun Operation: unsuccessful.\r\n"
        "\r\n\r\n";
    EXPECT_EQ(rig.log(), expected_log);
    EXPECT_EQ(rig.ui.messages, kRunStart + expected_log);
    ASSERT_EQ(rig.ui.boxes.size(), 1u);
    EXPECT_EQ(rig.ui.boxes[0].title, "Overwrite existing file");
    EXPECT_EQ(rig.ui.boxes[0].text, existing + "\r\nThis file already exists\r\nOverwrite existing file?");
    ASSERT_EQ(rig.ui.dialogs.size(), 1u);
    EXPECT_EQ(rig.ui.dialogs[0].title, "New File Name");
    EXPECT_EQ(rig.ui.dialogs[0].filter, "JED (*.jed)|*.jed");
    // The declined row is FAIL, not NA: NA is kept for rows that ask for no operation, and only
    // the FAIL explains the unsuccessful run.
    EXPECT_EQ(statuses(rig), (std::vector<std::string>{"FAIL", "NA"}));
    EXPECT_EQ(read_whole(existing), "keep me");
    // The row still names its old file, so there is nothing new in the setup to save.
    EXPECT_FALSE(rig.session.setup().modified);
}

// Same start as the declined case, but the dialog returns a name. The row takes over that name,
// which changes the setup and so sets its modified flag, while the old file must keep its
// contents.
TEST(RunOperation, ReadAndSaveToANewNameMarksTheSetupModified) {
    ChainRig rig(board_text({"zanKMR4210"}));
    const std::string existing = rig.dir.file("old.jed");
    { std::ofstream(existing) << "keep me"; }
    const std::string fresh = rig.dir.file("new.jed");
    rig.setup_rows({"4210 RS " + existing});
    rig.ui.box_answers = {BoxAnswer::no};
    rig.ui.dialog_answers = {fresh};
    EXPECT_TRUE(run_operation(rig.session));
    EXPECT_EQ(statuses(rig), std::vector<std::string>{"DONE"});
    EXPECT_EQ(rig.session.setup().row_at(1)->file, fresh);
    EXPECT_TRUE(rig.session.setup().modified);
    EXPECT_EQ(read_whole(existing), "keep me");
    EXPECT_NE(read_whole(fresh).find("*"), std::string::npos);  // a fuse file was written there
}

// The expected values are worked out from the simulated board's own fuses, not written as
// constants, so the test compares the engine's reading with what the devices hold.
TEST(RunOperation, ChecksumRowShowsFourUpperCaseHexDigits) {
    ChainRig rig(board_text({"zanWXS07", "zanKMR4210"}));
    rig.setup_rows({"WXS07 C", "4210 C"});
    EXPECT_TRUE(run_operation(rig.session));
    const sim::BoardDescription now = rig.board->description();
    // Setup rows count from 1 and the board's devices from 0, so row k belongs to devices[k - 1].
    for (int k = 1; k <= 2; ++k) {
        char expected[8];
        std::snprintf(expected, sizeof expected, "%04X",
                      sim::fuse_checksum(now.devices[static_cast<std::size_t>(k - 1)]));
        EXPECT_EQ(rig.session.setup().row_at(k)->status, expected) << k;
        EXPECT_EQ(rig.session.setup().row_at(k)->status.size(), 4u);
    }
    // The log text is the same for both rows because the checksum itself is not logged; it appears
    // only in the row's status.
    const std::string row_log =
        "\tCheck configuration setup: passed.\r\n"
        "\tPerforming operation: Checksum.\r\n"
        "\r\n\tOperation is done. No error.\r\n";
    const std::string expected_log = "\r\nIndex: 1,\tDevice: WXS07\r\n" + row_log + "\r\nIndex: 2,\tDevice: 4210\r\n" +
                                     row_log +
                                     "\r\nRun Operation: successful.\r\n"
                                     "\r\n\r\n";
    EXPECT_EQ(rig.log(), expected_log);
    EXPECT_EQ(rig.ui.messages, kRunStart + expected_log);
}

// Any row that fails makes the run unsuccessful, Checksum and Erase rows included: power lost at clocks
// across each row operation, with the check of the row passed and the operation failing in some of them.
TEST(RunOperation, AnyFailedRowMakesTheRunUnsuccessful) {
    // Each pair of token and n gets a fresh board whose power goes after n clocks. The steps are
    // 10 up to n = 400 and 450 from there (400, 850, 1300 and so on), so the cut falls in the
    // early checks as well as deep in the longer operations.
    for (const char* token : {"PV", "V", "C", "RS", "E"}) {
        int operation_failures = 0;
        for (int n = 20; n <= 24000; n += n < 400 ? 10 : 450) {
            ChainRig rig(
                board_text({"zanKMR4210", "zanKMR5110"}, "cable looped\npower-lost-after " + std::to_string(n) + "\n"));
            // The token is a char pointer, so it is made a string to compare its text and not its
            // address. Read & Save gets a name that does not exist yet, which keeps the overwrite
            // question out of the run; the others get a real fuse file for the 5110.
            const std::string file =
                std::string(token) == "RS" ? rig.dir.file("r.jed") : rig.fuse_file("a.jed", row_of("5110"), 4);
            rig.setup_rows({"4210 NOP", std::string("5110 ") + token + " " + file});
            const bool successful = run_operation(rig.session);
            const std::string status = rig.session.setup().row_at(2)->status;
            // Only one direction is tested: a failed row must fail the run. With a large n the
            // power may outlast the whole run, and then there is nothing to assert.
            if (status == "FAIL") {
                EXPECT_FALSE(successful) << token << " power lost after clock " << n << "\n" << rig.ui.messages;
                // Row 1 is a NOP and logs "No operation." after its check, so this text can only
                // come from row 2. It tells a failure in the operation from one in the check.
                if (rig.ui.messages.find("\tCheck configuration setup: passed.\r\n\tPerforming") != std::string::npos)
                    ++operation_failures;
            }
        }
        // Without this the loop could pass with every cut landing in the check, or with no failure
        // at all, and prove nothing about the operation.
        EXPECT_GT(operation_failures, 0) << token << ": no run failed in the operation itself";
    }
}

// Only the low half of the value is shown, padded to four digits: 0x123400A3 gives 00A3. A
// positive result such as 5 still shows the checksum, while the negative ones, -1 and -11, give
// FAIL whatever the operation. With StatusRows::all the checksum is not shown and the text is NA.
// Clearing gives one space, not an empty string.
TEST(StatusText, ChecksumIsTheLowSixteenBitsInUpperCase) {
    EXPECT_EQ(status_text(0, static_cast<int>(OperationCode::checksum), 0x123400A3u, StatusRows::one), "00A3");
    EXPECT_EQ(status_text(0, static_cast<int>(OperationCode::checksum), 0xBEEFu, StatusRows::one), "BEEF");
    EXPECT_EQ(status_text(5, static_cast<int>(OperationCode::checksum), 0xBEEFu, StatusRows::one), "BEEF");
    EXPECT_EQ(status_text(0, static_cast<int>(OperationCode::checksum), 0xBEEFu, StatusRows::all), "NA");
    EXPECT_EQ(status_text(-1, static_cast<int>(OperationCode::program_and_verify), 0, StatusRows::all), "FAIL");
    EXPECT_EQ(status_text(0, static_cast<int>(OperationCode::verify), 0, StatusRows::one), "PASS");
    EXPECT_EQ(status_text(-11, static_cast<int>(OperationCode::erase), 0, StatusRows::one), "FAIL");
    EXPECT_EQ(status_text(0, static_cast<int>(OperationCode::read_and_save), 0, StatusRows::one), "DONE");
    EXPECT_EQ(status_text(0, static_cast<int>(OperationCode::no_operation), 0, StatusRows::one), "NA");
    EXPECT_EQ(status_text(0, kClearStatus, 0, StatusRows::all), " ");
}

// A NOP row is checked like any other but logs neither "Performing operation" nor "Operation is
// done". Its status is NA, and the run still counts as successful.
TEST(RunOperation, NoOperationRowOnAMatchingBoard) {
    ChainRig rig(board_text({"zanTRV26M08"}));
    rig.setup_rows({"26M08 NOP"});
    EXPECT_TRUE(run_operation(rig.session));
    const std::string expected_log =
        "\r\nIndex: 1,\tDevice: 26M08\r\n"
        "\tCheck configuration setup: passed.\r\n"
        "\tNo operation.\r\n"
        "\r\nRun Operation: successful.\r\n"
        "\r\n\r\n";
    EXPECT_EQ(rig.log(), expected_log);
    EXPECT_EQ(rig.ui.messages, kRunStart + expected_log);
    EXPECT_EQ(statuses(rig), std::vector<std::string>{"NA"});
}

// The three runs share one board, and their order matters: the second verifies what the first
// programmed, and the third relies on the devices still holding it.
TEST(RunOperation, ProgramThenVerifyThenAnEditedFileFails) {
    ChainRig rig(board_text({"zanKMR4210", "zanKMR5110", "zanTRV26M08", "zanWXS07"}));
    const std::string a = rig.fuse_file("a.jed", row_of("4210"), 1);
    const std::string b = rig.fuse_file("b.jed", row_of("5110"), 2);
    const std::string c = rig.fuse_file("c.jed", row_of("26M08"), 3);
    const std::string d = rig.fuse_file("d.jed", row_of("WXS07"), 4);
    rig.setup_rows({"4210 PV " + a, "5110 PV " + b, "26M08 PV " + c, "WXS07 PV " + d});
    ASSERT_TRUE(run_operation(rig.session)) << rig.ui.messages;
    EXPECT_EQ(statuses(rig), (std::vector<std::string>(4, "PASS")));

    rig.setup_rows({"4210 V " + a, "5110 V " + b, "26M08 V " + c, "WXS07 V " + d});
    // The interface gathers messages over all runs, so they are cleared to keep a failure's
    // printout to the run at hand.
    rig.ui.messages.clear();
    ASSERT_TRUE(run_operation(rig.session)) << rig.ui.messages;
    EXPECT_EQ(statuses(rig), (std::vector<std::string>(4, "PASS")));

    rig.fuse_file("b.jed", row_of("5110"), 99);  // the file no longer matches what row 2 holds
    rig.ui.messages.clear();
    EXPECT_FALSE(run_operation(rig.session));
    EXPECT_EQ(statuses(rig), (std::vector<std::string>{"PASS", "FAIL", "PASS", "PASS"}));
    const std::string log = rig.log();
    // The text runs on into "Index: 3," to show that a failed verify does not stop the run; rows 3
    // and 4 are still verified and pass.
    const std::string row2 =
        "\r\nIndex: 2,\tDevice: 5110\r\n\tCheck configuration setup: passed.\r\n"
        "\tPerforming operation: Verify.\r\n\r\n\tUnsuccessful program verification.\r\n"
        "\r\nIndex: 3,";
    EXPECT_NE(log.find(row2), std::string::npos) << log;
    EXPECT_TRUE(log.ends_with("\r\nRun Operation: unsuccessful.\r\n\r\n\r\n")) << log;
}

// The engine's row reports reach the interface through the session: every walk of each row's device,
// rows in order, each walk ending with done == total.
TEST(RunOperation, ArrayRowsOfEachDeviceReachTheInterface) {
    ChainRig rig(board_text({"zanWXS07", "zanTRV26M08"}));
    const std::string a = rig.fuse_file("a.jed", row_of("WXS07"), 5);
    const std::string b = rig.fuse_file("b.jed", row_of("26M08"), 6);
    rig.setup_rows({"WXS07 PV " + a, "26M08 PV " + b});
    ASSERT_TRUE(run_operation(rig.session)) << rig.ui.messages;
    // Keeps just the last report of each walk, which gives the order of devices and of program
    // before verify without listing every step.
    std::vector<ArrayReport> ends;
    for (const ArrayReport& r : rig.ui.array_reports)
        if (r.done == r.total) ends.push_back(r);
    EXPECT_EQ(ends, (std::vector<ArrayReport>{{"zanWXS07", "program", 16, 16},
                                              {"zanWXS07", "verify", 16, 16},
                                              {"zanTRV26M08", "program", 46, 46},
                                              {"zanTRV26M08", "verify", 46, 46}}));
    // Each walk sends one report more than its total: 17 for the 16 rows of the WXS07 and 47 for
    // the 46 of the 26M08. Two walks per device make 128, so a lost or repeated report changes the
    // sum.
    EXPECT_EQ(rig.ui.array_reports.size(), std::size_t{17 + 17 + 47 + 47});
}

// Programs and then verifies on the same board, as in the ISP test, but with the board file's
// operation set to jtag.
TEST(RunOperation, ProgramAndVerifyOnAJtagChain) {
    ChainRig rig(board_text({"zanKMR4210", "zanKMR5110QN", "zanKMR5120"}, "cable looped\n", {}, "jtag"));
    const std::string a = rig.fuse_file("a.jed", row_of("4210"), 11);
    const std::string b = rig.fuse_file("b.jed", row_of("5110QN"), 12);
    const std::string c = rig.fuse_file("c.jed", row_of("5120"), 13);
    // The second name is given in lower case with its full prefix and must find the same device as
    // the plain "5110QN" used for the verify below.
    rig.setup_rows({"4210 PV " + a, "zankmr5110qn PV " + b, "5120 PV " + c});
    ASSERT_TRUE(run_operation(rig.session)) << rig.ui.messages;
    EXPECT_EQ(statuses(rig), (std::vector<std::string>(3, "PASS")));
    rig.setup_rows({"4210 V " + a, "5110QN V " + b, "5120 V " + c});
    ASSERT_TRUE(run_operation(rig.session)) << rig.ui.messages;
    EXPECT_EQ(statuses(rig), (std::vector<std::string>(3, "PASS")));
    // Makes sure the passes above came from the JTAG path; the flag is the engine's own record of
    // the chain type.
    EXPECT_NE(rig.engine.context().jtag_flag, 0);
}

// Each row fails or passes on its own ground: row 1 is in order, row 2 names another device than
// the board has, and row 3 wants programming without a file. The check goes through all rows
// instead of ending at the first failure.
TEST(CheckConfigurationSetup, RowFindingsAndSuppressedStatus) {
    ChainRig rig(board_text({"zanKMR4210", "zanKMR5110", "zanWXS07"}));
    const std::string a = rig.fuse_file("a.jed", row_of("4210"), 1);
    rig.setup_rows({"4210 PV " + a, "4220 E", "WXS07 PV"});
    EXPECT_FALSE(check_configuration_setup(rig.session));
    EXPECT_FALSE(rig.session.check_passed);
    EXPECT_EQ(rig.log(),
              "\r\nIndex: 1,\tDevice: 4210\r\n"
              "\tCheck configuration setup: passed.\r\n"
              "\r\nIndex: 2,\tDevice: 4220\r\n"
              "\tThe configured device type 4220 does not match the board device 5110.\r\n"
              "\tCheck configuration setup: failed.\r\n"
              "\r\nIndex: 3,\tDevice: WXS07\r\n"
              "\tFile name not entered.\r\n"
              "\tCheck configuration setup: failed.\r\n"
              "\r\nCheck configuration setup: unsuccessful.\r\n"
              "\r\n\r\n");
    EXPECT_EQ(statuses(rig), (std::vector<std::string>{"PASS", "FAIL", "FAIL"}));

    // With the status suppressed the findings still go to the log and the result is still false;
    // only the status column is left blank, as a single space per row.
    rig.session.suppress_status = true;
    // Takes an index into the session's device list, not a device table row. This mends the
    // mismatch of row 2, so that the file of row 3 is what fails next.
    rig.session.setup().edit_device(2, static_cast<std::int16_t>(rig.devices.index_of("5110")));
    rig.session.setup().edit_file(3, a);  // a file of the wrong device: the file check fails
    EXPECT_FALSE(check_configuration_setup(rig.session));
    EXPECT_EQ(statuses(rig), (std::vector<std::string>(3, " ")));
    EXPECT_NE(rig.log().find("\r\n    File(s) given invalid for the corresponding device.\r\n"), std::string::npos)
        << rig.log();
}

// A check performs no operation, so the erase row and the NOP row both get PASS, where a run would
// give the NOP row NA.
TEST(CheckConfigurationSetup, PassingSetupSetsCheckPassed) {
    ChainRig rig(board_text({"zanKMR4210", "zanWXS07"}));
    rig.setup_rows({"4210 E", "WXS07 NOP"});
    EXPECT_TRUE(check_configuration_setup(rig.session));
    EXPECT_TRUE(rig.session.check_passed);
    EXPECT_EQ(statuses(rig), (std::vector<std::string>{"PASS", "PASS"}));
    EXPECT_TRUE(rig.log().ends_with("\r\nCheck configuration setup: successful.\r\n\r\n\r\n"));
}

TEST(CheckConfigurationSetup, RowWithoutDeviceIsNotSelected) {
    ChainRig rig(board_text({"zanKMR4210"}));
    // -1 stands for no device, so the one row built next has none chosen. A .dld line is not used
    // here because the row must start out empty.
    rig.session.setup().reset_default_device_table(-1);
    rig.session.setup().build(1);
    EXPECT_FALSE(check_configuration_setup(rig.session));
    // The closing line follows the finding directly: a row without a device gets no "failed" line
    // of its own.
    EXPECT_NE(rig.log().find("\r\nIndex: 1,\tDevice is not selected.\r\n\r\nCheck configuration setup: unsuccessful."),
              std::string::npos)
        << rig.log();
    EXPECT_EQ(statuses(rig), std::vector<std::string>{"FAIL"});
}

// The log's directory does not exist, so the file cannot be created. The command says so once, by
// file name without the path, then does its work with messages only and still succeeds. It must
// not create the directory either.
TEST(ChainCommands, LogThatCannotBeCreatedDoesNotStopTheCommand) {
    ChainRig rig(board_text({"zanKMR4210"}));
    rig.setup_rows({"4210 NOP"});
    rig.session.log_path = rig.dir.path() / "missing" / "downld.log";
    EXPECT_TRUE(run_operation(rig.session));
    EXPECT_TRUE(rig.ui.messages.starts_with(kRunStart + "\r\nError in opening log file downld.log."
                                                        "\r\nNo message is written to the log file.\r\n"
                                                        "\r\nIndex: 1,\tDevice: 4210\r\n"))
        << rig.ui.messages;
    EXPECT_FALSE(std::filesystem::exists(rig.session.log_path));
}

// The first device in the board text becomes row 1. The scan supplies only the devices: each row
// starts as Program & Verify with an empty file name and status NA, and the setup counts as
// modified and unnamed because it has never been saved.
TEST(ScanBoard, ChainOfTwoBuildsAModifiedSetupInChainOrder) {
    ChainRig rig(board_text({"zanWXS09", "zanKMR4240k"}));
    EXPECT_TRUE(scan_board(rig.session));
    const ConfigurationSetup& setup = rig.session.setup();
    ASSERT_EQ(setup.row_count(), 2);
    EXPECT_EQ(setup.device_name_of(*setup.row_at(1)), "WXS09");  // next to the cable's SDI
    // The board text spells this model with a small k; the setup shows the name as the device list
    // has it.
    EXPECT_EQ(setup.device_name_of(*setup.row_at(2)), "4240K");
    for (const ConfigRow& row : setup.rows()) {
        EXPECT_EQ(row.operation, OperationCode::program_and_verify);
        EXPECT_EQ(row.file, "");
        EXPECT_EQ(row.status, "NA");
    }
    EXPECT_TRUE(setup.modified);
    EXPECT_FALSE(setup.has_file_name);
    EXPECT_EQ(rig.ui.grid_events.back(), "open Scan Board Configuration Setup");
    EXPECT_EQ(rig.ui.messages, "\r\nScan Board: start.\r\nScan Board: successful.\r\n");
}

// Uses a second session on the same engine and interface, whose list has just two names. The WXS07
// is found on the board but is not in that list, so its row is kept with device -1 and written as
// "(none)". The scan still succeeds, and the row count still matches the chain.
TEST(ScanBoard, DeviceTheListDoesNotOfferGetsNoDevice) {
    ChainRig rig(board_text({"zanKMR4210", "zanWXS07"}));
    const DeviceList only_4210(std::vector<std::string>{"4210", "5110"});
    ShellSession session(only_4210, rig.engine, rig.ui);
    EXPECT_TRUE(scan_board(session));
    ASSERT_EQ(session.setup().row_count(), 2);
    EXPECT_EQ(session.setup().row_at(1)->device, 0);
    EXPECT_EQ(session.setup().row_at(2)->device, -1);
    EXPECT_EQ(dld_text(session.setup()), "4210  PV     \r\n(none)  PV     \r\n");
}

// Cancelling is not an error: the command returns true and reports success. The setup has three
// rows and the board two devices, so a row count of 3 proves that the old setup was not rebuilt,
// and a chain length of 0 that the engine never scanned.
TEST(ScanBoard, CancelledAtTheSaveQuestionScansNothing) {
    ChainRig rig(board_text({"zanKMR4210", "zanKMR5110"}));
    rig.setup_rows({"4210 PV", "5110 PV", "5110 PV"});
    // Reading rows leaves the flag clear, and the save question is asked only for a modified
    // setup, so it is set by hand.
    rig.session.setup().modified = true;
    rig.ui.box_answers = {BoxAnswer::cancel};
    EXPECT_TRUE(scan_board(rig.session));
    EXPECT_EQ(rig.ui.messages, "\r\nScan Board: start.\r\nScan Board: successful.\r\n");
    ASSERT_EQ(rig.ui.boxes.size(), 1u);
    EXPECT_EQ(rig.ui.boxes[0].text, "Save current configuration setup?");
    EXPECT_EQ(rig.ui.boxes[0].title, "Save Configuration Setup");
    EXPECT_EQ(rig.ui.boxes[0].buttons, BoxButtons::yes_no_cancel);
    EXPECT_EQ(rig.session.setup().row_count(), 3);  // the old setup stays
    EXPECT_EQ(rig.engine.context().chain_length, 0);
}

// A failed scan must not leave a setup behind, not even an empty one.
TEST(ScanBoard, NoCableSaysSoAndFails) {
    ChainRig rig(board_text({"zanKMR4210"}, "cable absent\n"));
    EXPECT_FALSE(scan_board(rig.session));
    EXPECT_EQ(
        rig.ui.messages,
        "\r\nScan Board: start.\r\n\r\n\tDownload cable is not detected on LPT1.\r\nScan Board: unsuccessful.\r\n");
    EXPECT_FALSE(rig.session.setup().exists);
}

}  // namespace
}  // namespace torvex::shell::test
