// torvex-cli's chain commands end to end on a copy of the demo board: scan-board, run with Program &
// Verify, run with Verify, an edited fuse file, the questions and their answers, the progress line, and
// the device list tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli/cli_app.h"
#include "cli/console_ui.h"
#include "shell/model/device_list_file.h"
#include "tests/cli/progress_frames.h"
#include "tests/shell/chain_rig.h"
#include "tests/shell/demo_cli_fixture.h"

namespace torvex::shell::test {
namespace {

// These tests run torvex-cli in process through the fixture's cli() and check its exit status, its
// printed text and the files it leaves; the ConsoleUi tests drive the console class directly on
// string streams and compare its output byte for byte. The fixture makes a private directory the
// current one, so a bare name and dir.file() of that name mean the same file. Successive cli()
// calls in a test share only what is on disk: the board, the fuse files, the setups and the log. A
// verify therefore needs a successful program run before it in the same test.
class CliFixture : public DemoCliFixture {};

TEST_F(CliFixture, DemoMainJobProgramsThenVerifiesThenAnEditedFileFails) {
    const CliRun scan = cli({"scan-board", "-o", "scanned.dld"});
    ASSERT_EQ(scan.status, 0) << scan.out << scan.err;
    EXPECT_EQ(read_whole(dir.file("scanned.dld")),
              "4210  PV     \r\n5110  PV     \r\n26M08  PV     \r\nWXS07  PV     \r\n");

    const CliRun program = cli({"run", example_setup("demo.dld")});
    ASSERT_EQ(program.status, 0) << program.out;
    EXPECT_EQ(program.out.find("\r"), std::string::npos);  // line ends as a terminal shows them
    EXPECT_NE(program.out.find("\nRun Operation: successful.\n"), std::string::npos);
    for (const char* row : {"  1  4210    Program & Verify  PASS", "  2  5110    Program & Verify  PASS",
                            "  3  26M08   Program & Verify  PASS", "  4  WXS07   Program & Verify  PASS"})
        EXPECT_NE(program.out.find(row), std::string::npos) << row << "\n" << program.out;
    const std::string log = read_whole(dir.file("downld.log"));
    EXPECT_TRUE(
        log.starts_with("\r\nIndex: 1,\tDevice: 4210\r\n\tCheck configuration setup: passed.\r\n"
                        "\tPerforming operation: Program & Verify.\r\n\r\n\tOperation is done. No error.\r\n"))
        << log;

    const CliRun verify = cli({"run", example_setup("demo-verify.dld")});
    ASSERT_EQ(verify.status, 0) << verify.out;
    EXPECT_NE(verify.out.find("  4  WXS07   Verify            PASS"), std::string::npos) << verify.out;

    // The programmed devices' checksums are the files' fuse checksums (their C fields).
    const CliRun sums = cli({"run", example_setup("demo-checksum.dld")});
    ASSERT_EQ(sums.status, 0) << sums.out;
    for (const char* name : {"4210", "5110", "26m08", "wxs07"}) {
        const std::string file = read_whole(dir.file(std::string("examples/jedec/demo-") + name + ".jed"));
        const std::size_t c = file.rfind("\nC");  // the fuse checksum field, the file's last field
        ASSERT_NE(c, std::string::npos) << name;
        const std::string digits = file.substr(c + 2, 4);  // the C field's case, as every checksum is shown
        EXPECT_NE(sums.out.find("Checksum          " + digits), std::string::npos) << name << "\n" << sums.out;
    }

    // Another map in the 5110's file: only that row fails its verification.
    ASSERT_EQ(
        cli({"jedec", "new", "--device", "5110", "--seed", "77", "-o", "examples/jedec/demo-5110.jed"}, true).status,
        0);
    const CliRun edited = cli({"run", example_setup("demo-verify.dld")});
    EXPECT_EQ(edited.status, 1);
    EXPECT_NE(edited.out.find("Device: 5110\n\tCheck configuration setup: passed.\n\tPerforming operation: Verify.\n"
                              "\n\tUnsuccessful program verification.\n"),
              std::string::npos)
        << edited.out;
    EXPECT_NE(edited.out.find("\n\tUnsuccessful program verification.\n\tThe first difference: array row "),
              std::string::npos)
        << edited.out;
    EXPECT_NE(edited.out.find("  2  5110    Verify            FAIL"), std::string::npos);
    EXPECT_NE(edited.out.find("  1  4210    Verify            PASS"), std::string::npos);

    const CliRun check = cli({"check", example_setup("demo-verify.dld")});
    EXPECT_EQ(check.status, 0) << check.out;  // the check reads files and board, it does not verify
}

// A row whose operation token is not one (a typo, a missing field) would run Program & Verify in its
// place: check and run refuse the setup with FILE:LINE and the token before the board is touched.
TEST_F(CliFixture, InvalidOperationTokenIsRefusedBeforeTheBoard) {
    {
        // Binary mode keeps the \r\n ends as written. The temporary stream closes at the end of
        // the statement, so the file is complete before the command reads it.
        std::ofstream("typo.dld", std::ios::binary)
            << "4210 NOP\r\n\r\n5110 VERIFY examples/jedec/demo-5110.jed\r\n26M08\r\nWXS07 NOP\r\n";
    }
    // The board's state is kept in this file, so comparing its whole content before and after
    // shows whether a command changed it.
    const std::string board_before = read_whole(dir.file("demo.board"));
    for (const char* command : {"check", "run"}) {
        const CliRun r = cli({command, "typo.dld"});
        // Status 2 marks input that is refused before any work, as for a bad command line; status
        // 1 is for a command that started and failed.
        EXPECT_EQ(r.status, 2) << command << r.out << r.err;
        EXPECT_NE(r.err.find("typo.dld:3: the operation 'VERIFY' is invalid"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("typo.dld:4: no operation given"), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("Performing operation"), std::string::npos) << r.out;
        EXPECT_EQ(read_whole(dir.file("demo.board")), board_before) << command << ": the board was touched";
    }
}

// The same setup is run three times with no answer, --no and --yes. Without an answer the question
// counts as answered No, so an unattended run does not replace a file.
TEST_F(CliFixture, ReadAndSaveOverAnExistingFileFollowsTheAnswer) {
    { std::ofstream("read.jed") << "old"; }
    { std::ofstream("rs.dld", std::ios::binary) << "4210 NOP\r\n5110 RS read.jed\r\n26M08 NOP\r\nWXS07 NOP\r\n"; }
    struct Case {
        std::optional<bool> answer;
        bool overwritten;
        const char* said;
    };
    // The order matters: the first two cases expect read.jed still to hold "old", and the Yes case
    // replaces it, so that one must stay last.
    const Case cases[] = {
        {std::nullopt, false, "no one to answer (not a terminal, no --yes or --no): No"},
        {false, false, "answered No (--no)"},
        {true, true, "answered Yes (--yes)"},
    };
    for (const Case& c : cases) {
        const CliRun r = cli({"run", "rs.dld"}, c.answer);
        // A declined Read & Save is a row not done: the run fails and the table says so.
        EXPECT_EQ(r.status, c.overwritten ? 0 : 1) << r.out;
        // The question is printed in all three cases, also when an option has already settled the
        // answer, so the output shows what was decided.
        EXPECT_NE(
            r.out.find("[Overwrite existing file] read.jed\nThis file already exists\nOverwrite existing file?\n"),
            std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
        const std::string now = read_whole("read.jed");
        if (c.overwritten) {
            // The device's full name in the file shows that a new fuse file took the place of
            // "old".
            EXPECT_NE(now.find("zanKMR5110"), std::string::npos);
            EXPECT_NE(r.out.find("  2  5110    Read & Save       DONE"), std::string::npos);
        } else {
            EXPECT_EQ(now, "old");
            EXPECT_NE(r.out.find("\tNo operation performed.\n"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("  2  5110    Read & Save       FAIL"), std::string::npos) << r.out;
        }
    }
}

TEST_F(CliFixture, ScanBoardOverwritesAnExistingSetupOnlyWhenAnsweredYes) {
    { std::ofstream("scan.dld") << "old"; }
    // Neither --yes nor --no is given and the context has no one typing, so the answer falls back
    // to No and the command fails with the file kept.
    const CliRun kept = cli({"scan-board", "-o", "scan.dld"});
    EXPECT_EQ(kept.status, 1);
    EXPECT_NE(kept.out.find("no one to answer (not a terminal, no --yes or --no): No"), std::string::npos) << kept.out;
    EXPECT_EQ(read_whole("scan.dld"), "old");
    EXPECT_EQ(cli({"scan-board", "-o", "scan.dld"}, false).status, 1);
    EXPECT_EQ(read_whole("scan.dld"), "old");
    EXPECT_EQ(cli({"scan-board", "-o", "scan.dld"}, true).status, 0);
    EXPECT_TRUE(read_whole("scan.dld").starts_with("4210  PV     \r\n"));

    std::filesystem::create_directory("taken.dld");  // a write that fails is said and fails the command
    // With --yes the question cannot be what stops the command; the directory under that name
    // makes the write itself fail.
    const CliRun failed = cli({"scan-board", "-o", "taken.dld"}, true);
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.out.find("Error opening file\ntaken.dld.\nNo SAVE is done."), std::string::npos) << failed.out;
}

// The work done but its log not written (a directory in its place, a read-only log kept as it is): the
// run is not reported as done.
TEST_F(CliFixture, ALogThatCannotBeWrittenFailsTheRun) {
    for (const bool directory : {true, false}) {
        SCOPED_TRACE(directory ? "downld.log is a directory" : "downld.log is read-only");
        if (directory) {
            std::filesystem::create_directory("downld.log");
        } else {
            std::ofstream("downld.log") << "the last run's log\r\n";
            std::filesystem::permissions("downld.log", std::filesystem::perms::owner_read);
        }
        const CliRun r = cli({"run", example_setup("demo.dld")});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE(r.err.find("the log downld.log could not be written"), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("Error in opening log file downld.log."), std::string::npos) << r.out;
        if (!directory) {
            EXPECT_EQ(read_whole("downld.log"), "the last run's log\r\n");
        }
        std::filesystem::remove_all("downld.log");
    }
}

TEST_F(CliFixture, SetupThatCannotBeOpenedFails) {
    // Said once, with the reason, and nothing opened: no board, no File Open.
    const CliRun r = cli({"check", "missing.dld"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "torvex-cli: cannot open missing.dld: No such file or directory\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(cli({"run"}).status, 2);
    EXPECT_EQ(cli({"scan-board", "-x"}).status, 2);
}

TEST_F(CliFixture, DeviceListEncodeAndDecode) {
    const CliRun made = cli({"sdn", "encode", "WXS07", "4210", "WXS07", "-o", "my.sdn"});
    ASSERT_EQ(made.status, 0) << made.err;
    std::ifstream in("my.sdn", std::ios::binary);
    const auto list = read_device_list(in);
    ASSERT_TRUE(list.has_value());
    // The repeated WXS07 is dropped and the order of first appearance is kept, so three words give
    // a list of two names.
    EXPECT_EQ(list->names(), (std::vector<std::string>{"WXS07", "4210"}));
    const CliRun shown = cli({"sdn", "decode", "my.sdn"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.out.find("device list: WXS07 4210\n"), std::string::npos) << shown.out;

    EXPECT_EQ(cli({"sdn", "encode", "wxs07", "4210", "-o", "bad.sdn"}).status, 2);  // lower case is never read
    EXPECT_EQ(cli({"sdn", "encode", "4210", "-o", "one.sdn"}).status, 2);           // one word is invalid
    // A refused encode must not leave a file behind that a later start could pick up.
    EXPECT_FALSE(std::filesystem::exists("bad.sdn"));
    { std::ofstream("plain.sdn") << "4210 5110\n"; }
    const CliRun plain = cli({"sdn", "decode", "plain.sdn"});
    EXPECT_EQ(plain.status, 1);
    // The message names TORVEX.SDN whatever the file is called; here it was plain.sdn.
    EXPECT_NE(plain.out.find("File: TORVEX.SDN is invalid."), std::string::npos);
}

TEST(ConsoleUi, ProgressLineOnlyOnATerminal) {
    for (bool terminal : {false, true}) {
        std::ostringstream out, err;
        cli::ConsoleUi ui(out, err, nullptr, std::nullopt, terminal);
        ui.progress("row", 0, 2);
        ui.show_message("\r\nIndex: 1\r\n");
        ui.progress("row", 1, 2);
        ui.progress("row", 2, 2);
        // The end of the last row is the end of the work: 100%, and the line stays. (Row 2's own frame may
        // come within a tenth of a second of the first and be left out.)
        const torvex::test::ProgressFrames f = torvex::test::progress_frames(out.str());
        EXPECT_EQ(f.rest, "\nIndex: 1\n");
        if (!terminal) {
            EXPECT_TRUE(f.frames.empty()) << out.str();
            continue;
        }
        ASSERT_GE(f.frames.size(), 2u) << out.str();
        EXPECT_EQ(f.frames.front(), "row 1 of 2 (0%)");
        EXPECT_EQ(f.frames.back(), "row 2 of 2 (100%)");
        EXPECT_TRUE(f.kept.back());
    }
}

// The array rows of one device join the row line, their walks adding up to the row's share; a run cut
// short takes the line away without 100%; a single operation's walk stands alone and ends at 100%.
TEST(ConsoleUi, ArrayRowsShareTheOneProgressLine) {
    for (bool terminal : {false, true}) {
        std::ostringstream out, err;
        {
            cli::ConsoleUi ui(out, err, nullptr, std::nullopt, terminal);
            ui.progress("row", 1, 4);
            ui.array_walk({"zanKMR4210", ArrayWork::program, 0, 96, 2});
            ui.array_walk({"zanKMR4210", ArrayWork::program, 96, 96, 2});
            ui.show_message("\r\n\tOperation is done. No error.\r\n");
            ui.array_walk({"zanKMR4210", ArrayWork::verify, 95, 96, 1});
            ui.progress("row", 2, 4);
            ui.progress("row", 4, 4);  // rows 3 and 4 never begun: cut short
            ui.array_walk({"zanWXS07", ArrayWork::verify, 0, 16, 0});
            ui.array_walk({"zanWXS07", ArrayWork::verify, 16, 16, 0});
        }
        const torvex::test::ProgressFrames f = torvex::test::progress_frames(out.str());
        EXPECT_EQ(f.rest, "\n\tOperation is done. No error.\n") << terminal;
        if (!terminal) {
            EXPECT_TRUE(f.frames.empty());
            continue;
        }
        // Frames within a tenth of a second of the last drawn are left out: the first of each work and the
        // last are sure to be there (the shares between: tests/cli/progress_line_test.cpp).
        ASSERT_GE(f.frames.size(), 3u) << out.str();
        EXPECT_EQ(f.frames.front(), "row 2 of 4 (25%)");
        EXPECT_EQ(std::count(f.kept.begin(), f.kept.end(), true), 1);
        EXPECT_EQ(f.frames.back(), "zanWXS07 verify, array row 16 of 16 (100%)");
        EXPECT_TRUE(f.kept.back());
    }
}

// run on a terminal: the device's array rows follow "row k of n", one share rising to 100%; off a
// terminal no progress at all.
TEST_F(CliFixture, RunShowsTheArrayRowsOnlyOnATerminal) {
    ASSERT_EQ(cli({"run", example_setup("demo.dld")}).status, 0);  // programmed, so that the verify passes
    const CliRun plain = cli({"run", example_setup("demo-verify.dld")});
    ASSERT_EQ(plain.status, 0) << plain.out;
    EXPECT_EQ(plain.out.find('\033'), std::string::npos) << plain.out;
    const CliRun shown = cli({"run", example_setup("demo-verify.dld")}, std::nullopt, true);
    ASSERT_EQ(shown.status, 0) << shown.out;
    const torvex::test::ProgressFrames f = torvex::test::progress_frames(shown.out);
    ASSERT_FALSE(f.frames.empty()) << shown.out;
    EXPECT_EQ(f.frames.front().rfind("row 1 of 4", 0), 0u) << f.frames.front();
    EXPECT_TRUE(std::is_sorted(f.shares.begin(), f.shares.end())) << shown.out;
    EXPECT_EQ(f.frames.back(), "row 4 of 4: zanWXS07 verify, array row 16 of 16 (100%)");
    EXPECT_EQ(f.rest, plain.out);
    EXPECT_NE(shown.out.find("  4  WXS07   Verify            PASS"), std::string::npos);
}

TEST(ConsoleUi, SaveQuestionWithoutAnAnswerIsCancelled) {
    std::ostringstream out, err;
    std::istringstream typed("maybe\nc\n");
    // With no input stream and no preset answer, a question that offers Cancel gets Cancel, not
    // the No given to a plain Yes/No question. Save is then neither done nor silently skipped.
    cli::ConsoleUi nobody(out, err, nullptr, std::nullopt, false);
    EXPECT_EQ(nobody.message_box("Save current configuration setup?", "Save Configuration Setup", BoxIcon::question,
                                 BoxButtons::yes_no_cancel),
              BoxAnswer::cancel);
    // The terminal flag is false here and the typed lines are still read: it is the input stream
    // that makes answers possible. "maybe" is none of the choices and the c after it means Cancel.
    cli::ConsoleUi person(out, err, &typed, std::nullopt, false);
    EXPECT_EQ(person.message_box("Save?", "Save Configuration Setup", BoxIcon::question, BoxButtons::yes_no_cancel),
              BoxAnswer::cancel);
    std::istringstream yes("y\n");
    cli::ConsoleUi agrees(out, err, &yes, std::nullopt, false);
    EXPECT_EQ(agrees.message_box("Overwrite?", "Overwrite existing file", BoxIcon::warning, BoxButtons::yes_no),
              BoxAnswer::yes);
}

}  // namespace
}  // namespace torvex::shell::test
