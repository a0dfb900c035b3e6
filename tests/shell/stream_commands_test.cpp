// The stream commands through the UserInterface: Build and its validity test, Save and Load ISP File,
// Run and Verify with their messages, boxes and Status cells, on simulated boards.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "shell/commands/stream_commands.h"
#include "tests/shell/chain_rig.h"

namespace torvex::shell::test {
namespace {

// Builds an operation stream from a setup, plays it on a simulated board and checks what the user
// is told. program_setup writes the fuse files and fills the rows; build_stream_command then
// leaves the stream in the holder, where run, verify and save find it, and load_isp_file puts one
// there from a file. A play without a build is refused, so the order of the calls matters.
// Outcomes are read from the messages, the boxes and the rows' Status cells. Messages pile up from
// command to command, so a test clears them before looking for text an earlier command may also
// have written.
struct StreamShell : ChainRig {
    explicit StreamShell(const std::string& board)
        : ChainRig(board), stream(stream::install_stream_operations(engine)) {}

    // A setup of `models` rows, each Program & Verify with a file of its own.
    void program_setup(const std::vector<std::string>& models, const std::string& token = "PV") {
        std::vector<std::string> lines;
        for (std::size_t k = 0; k < models.size(); ++k) {
            // The optional is dereferenced unchecked, so each model passed in must be one that
            // find_row_by_model knows.
            const int row = *board_model_row(models[k]);
            // The file name carries the position k, so rows of the same model still get separate
            // files.
            lines.push_back(models[k] + " " + token + " " + fuse_file("f" + std::to_string(k) + ".jed", row, 20 + k));
        }
        setup_rows(lines);
        session.setup().run_enabled = true;
    }
    static std::optional<int> board_model_row(const std::string& m) { return find_row_by_model(m); }
    // Copies the cells in row order, so a test can compare the whole chain in one step.
    std::vector<std::string> statuses() {
        std::vector<std::string> out;
        for (const ConfigRow& row : session.setup().rows()) out.push_back(row.status);
        return out;
    }

    // Made from the engine of the ChainRig base, which is constructed before this member.
    StreamCommands stream;
};

const std::vector<std::string> kChain{"4210", "4220", "26M08", "WXS07"};

TEST(StreamBuild, BuildsOnceAndKnowsWhenItIsStillValid) {
    StreamShell s(board_text(kChain));
    s.program_setup(kChain);
    ASSERT_TRUE(build_stream_command(s.session, s.stream)) << s.ui.messages;
    EXPECT_NE(s.ui.messages.find("\r\n\r\nStart: Vozov Azizivid->Build.\r\n"), std::string::npos);
    EXPECT_NE(s.ui.messages.find("\r\n\tOperation is done. No error.\r\n"), std::string::npos);
    EXPECT_NE(s.ui.messages.find("\r\nEnd: Vozov Azizivid->Build.\r\n"), std::string::npos);
    EXPECT_EQ(s.statuses(), std::vector<std::string>(4, "DONE"));
    EXPECT_FALSE(s.session.stream_stale);

    // The working file: in a private directory of its own, read-only while no command writes it.
    const std::filesystem::path file = s.session.working_file();
    // The word struct is needed because stat is also the name of a function.
    struct stat dir_info {
    }, file_info{};
    ASSERT_EQ(::stat(file.parent_path().c_str(), &dir_info), 0);
    // The mask drops the file type bits of st_mode. 0700 leaves the directory to its owner alone.
    EXPECT_EQ(dir_info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(file.c_str(), &file_info), 0);
    // 0222 picks out the write bits of owner, group and others, and none may be set.
    EXPECT_EQ(file_info.st_mode & 0222, 0u);
    // The working file begins as a .dld does, with the first row's device and token.
    EXPECT_EQ(torvex::test::read_whole(file).substr(0, 10), "4210  PV  ");

    s.ui.messages.clear();
    // The command succeeds although it builds nothing, since the stream already held still matches
    // the setup.
    ASSERT_TRUE(build_stream_command(s.session, s.stream));
    EXPECT_NE(s.ui.messages.find(
                  "\r\nOld Vozov Azizivid zanSPOOL file is still valid.\r\nTherefore no new build is done.\r\n"),
              std::string::npos);
    EXPECT_EQ(s.statuses(), std::vector<std::string>(4, " ")) << "the cells stay blank";

    // Only the case of a file name changed: the stream is stale.
    std::string file_name = s.session.setup().row_at(2)->file;
    // The name ends in .jed, so this makes it .jeD.
    file_name.back() = 'D';
    s.session.setup().edit_file(2, file_name);
    // The edit alone is not what is checked: the test compares the setup with the stream held and
    // sets the flag.
    stream_validity_test(s.session, s.stream);
    EXPECT_TRUE(s.session.stream_stale);
}

TEST(StreamBuild, RowsThatCannotBeStreamedAreAllNamed) {
    StreamShell s(board_text({"4210", "4220", "4230"}));
    s.setup_rows({"4210 C " + s.fuse_file("a.jed", 1, 1), "4220 PV", "4230 NOP"});
    // Takes the device away after reading, so that row 2 has none while its operation remains a
    // valid one.
    s.session.setup().edit_device(2, -1);
    EXPECT_FALSE(build_stream_command(s.session, s.stream));
    EXPECT_NE(s.ui.messages.find("In row number 1, the operation is not supported in Vozov azizivid."),
              std::string::npos);
    EXPECT_NE(s.ui.messages.find("In row number 2, the device is empty/not given."), std::string::npos);
    // The faults of several rows are gathered into a single box, while the messages name the rows.
    ASSERT_EQ(s.ui.boxes.size(), 1u);
    EXPECT_EQ(s.ui.boxes[0].title, "Build zanSPOOL File Error");
    EXPECT_EQ(s.statuses(), std::vector<std::string>(3, "FAIL"));
    EXPECT_TRUE(s.session.stream_stale);
}

TEST(StreamBuild, AFuseFileThatIsNotThereFailsTheBuildAndHoldsNoStream) {
    StreamShell s(board_text({"4210"}));
    // Only the path is made here and no file is written, so the setup itself is in order and the
    // build fails on opening the file.
    s.setup_rows({"4210 PV " + s.dir.file("missing.jed")});
    EXPECT_FALSE(build_stream_command(s.session, s.stream));
    EXPECT_NE(s.ui.messages.find("File(s) given not found or cannot be opened."), std::string::npos);
    EXPECT_EQ(s.statuses(), std::vector<std::string>{"FAIL"});
    // A failed build leaves the holder empty, so there is no partly built stream for a later Run
    // to play.
    EXPECT_EQ(s.stream.holder->stream(), nullptr);
    EXPECT_TRUE(s.session.stream_stale);
}

TEST(StreamPlay, RunProgramsTheChainAndVerifyPassesIt) {
    StreamShell s(board_text(kChain));
    s.program_setup(kChain);
    ASSERT_TRUE(build_stream_command(s.session, s.stream));
    // Start and End lines of the build are dropped, so the texts below come from the run.
    s.ui.messages.clear();
    EXPECT_TRUE(run_stream_command(s.session, s.stream)) << s.ui.messages;
    EXPECT_NE(s.ui.messages.find("\r\nStart: Vozov Azizivid->Run Vozov Azizivid.\r\n"), std::string::npos);
    EXPECT_NE(s.ui.messages.find("\r\nEnd: Vozov Azizivid->Run Vozov Azizivid.\r\n"), std::string::npos);
    EXPECT_EQ(s.statuses(), std::vector<std::string>(4, "PASS"));
    EXPECT_EQ(s.ui.last_progress.first, s.ui.last_progress.second) << "the progress report ends";
    EXPECT_EQ(s.ui.wait_depth, 0) << "the wait cursor is put back";
    // Passes because the simulated board keeps what the run programmed into it.
    EXPECT_TRUE(verify_stream_command(s.session, s.stream)) << s.ui.messages;
    EXPECT_EQ(s.statuses(), std::vector<std::string>(4, "PASS"));
}

TEST(StreamPlay, RunWithoutABuildSaysSo) {
    StreamShell s(board_text({"4210"}));
    s.program_setup({"4210"});
    // The setup is complete and only the build is left out, so the refusal can have no other
    // cause.
    EXPECT_FALSE(run_stream_command(s.session, s.stream));
    ASSERT_EQ(s.ui.boxes.size(), 1u);
    EXPECT_EQ(s.ui.boxes[0].title, "zanSPOOL File Error");
    EXPECT_EQ(s.ui.boxes[0].text, "zanSPOOL file is not built.\nPlease do Build before Run Operation.");
    EXPECT_EQ(s.statuses(), std::vector<std::string>{"FAIL"});
}

TEST(StreamPlay, WeakChipsAreNamed) {
    // Fuse 0 of a zanKMR4210 is read in the blank check's last group.
    const std::vector<std::string> models(6, "4210");
    std::vector<std::string> devices(6, "security off\n");
    // Positions in the vector count from 0 and chips in the message from 1: entries 1 and 4 are
    // chips #2 and #5.
    devices[1] += "weak-fuse 0\n";
    devices[4] += "weak-fuse 0\n";
    StreamShell s(board_text(models, "cable looped\n", devices));
    s.program_setup(models);
    ASSERT_TRUE(build_stream_command(s.session, s.stream));
    EXPECT_FALSE(run_stream_command(s.session, s.stream));
    EXPECT_NE(s.ui.messages.find("Chip(s) #2,5 failed during the blank check.\r\n"), std::string::npos)
        << s.ui.messages;
    // The failure belongs to the chain as a whole, so the cells of the four sound chips read FAIL
    // as well.
    EXPECT_EQ(s.statuses(), std::vector<std::string>(6, "FAIL"));
}

TEST(StreamPlay, BlankCheckFailureWithNoChipToNameHasItsOwnLine) {
    // Fuse 15200 (row 96, even half) is read in the blank check's first group.
    std::vector<std::string> devices(2, "security off\n");
    devices[0] += "weak-fuse 15200\n";
    StreamShell s(board_text({"4210", "4210"}, "cable looped\n", devices));
    s.program_setup({"4210", "4210"});
    ASSERT_TRUE(build_stream_command(s.session, s.stream));
    EXPECT_FALSE(run_stream_command(s.session, s.stream));
    // The message gives the step at which the play failed in place of a chip number.
    EXPECT_NE(s.ui.messages.find("The chain failed its blank check at step 17; no single chip could be named.\r\n"),
              std::string::npos)
        << s.ui.messages;
    // A blank check that fails without a chip to name must not be passed off as a verification
    // failure.
    EXPECT_EQ(s.ui.messages.find(" failed during program verification."), std::string::npos);
}

// A stop asked as a group's first step is reported ends the play before that group: no later step is
// played, the result is the interruption, every row fails and the board is released. A run stopped so
// leaves the chain unprogrammed, which the next verification shows.
TEST(StreamPlay, AStopEndsThePlayBeforeTheNextGroupAndReleasesTheBoard) {
    // The places where a stop is asked: as the blank check begins, as the first row group begins,
    // and with three row groups already played.
    enum class Group { first_blank_check, first_row, fourth_row };
    struct Case {
        Group group;
        bool by_signal;  // SIGINT as torvex-cli takes it, or the window's Stop
        bool verify;
    };
    const Case cases[] = {
        {Group::first_blank_check, false, false}, {Group::first_row, true, false}, {Group::fourth_row, false, false},
        {Group::first_row, false, true},          {Group::fourth_row, true, true},
    };
    for (const Case& c : cases) {
        // Gives each case its own number in a failure report: fourth_row, by signal, on verify is
        // 2 * 4 + 2 + 1 = 11.
        SCOPED_TRACE(static_cast<int>(c.group) * 4 + c.by_signal * 2 + c.verify);
        StreamShell s(board_text(kChain));
        s.program_setup(kChain);
        ASSERT_TRUE(build_stream_command(s.session, s.stream)) << s.ui.messages;
        if (c.verify) {
            // The chain is programmed first, so that a verify that fails below does so because of
            // the stop and not for want of data.
            ASSERT_TRUE(run_stream_command(s.session, s.stream)) << s.ui.messages;
        }
        const stream::TurboStream& held = *s.stream.holder->stream();
        const int first_row_group = held.summary.blank_check_end;
        // The row groups start where the blank check ends, and the fourth one lies three groups
        // further on.
        const int stop_at = c.group == Group::first_blank_check ? stream::kHeaderSteps
                            : c.group == Group::first_row       ? first_row_group
                                                                : first_row_group + 3 * stream::kGroupSteps;
        // Steps count from 0, so the number of steps is one more than the last. It is also the
        // total that the play reports, which the handler uses to know the play's reports from
        // others.
        const int steps = held.last_step() + 1;
        ASSERT_LT(stop_at, held.last_step());
        int last_step_reported = -1;
        s.ui.on_progress = [&](int done, int total) {
            if (total != steps) return;  // the setup check's row reports
            // Noted before the stop is asked, so any step played afterwards would raise it above
            // stop_at.
            last_step_reported = done;
            if (done != stop_at) return;
            if (c.by_signal)
                torvex::request_stop();
            else
                s.session.request_stop();
        };
        s.ui.messages.clear();
        const bool ok = c.verify ? verify_stream_command(s.session, s.stream) : run_stream_command(s.session, s.stream);
        // The request made by torvex::request_stop belongs to no session, so it has to be cleared
        // or it would reach the commands that follow.
        torvex::clear_stop_request();
        // Without this the verify below would reach stop_at and ask for a stop again, and would
        // then fail for the wrong reason. The handler also refers to variables of this pass of the
        // loop.
        s.ui.on_progress = nullptr;
        EXPECT_FALSE(ok);
        EXPECT_EQ(last_step_reported, stop_at) << "no step was played after the stop";
        EXPECT_NE(s.ui.messages.find("\r\n\tOperation interrupted.\r\n"), std::string::npos) << s.ui.messages;
        const std::string name = c.verify ? "Verify" : "Run Vozov Azizivid";
        // A stop by signal is told with the step and the total, and a stop by the user with a
        // fixed text.
        const std::string told = c.by_signal ? "\r\n" + name + ": interrupted before step " + std::to_string(stop_at) +
                                                   " of " + std::to_string(steps) + "; the board is released.\r\n"
                                             : std::string(kStoppedByUserText);
        EXPECT_NE(s.ui.messages.find(told), std::string::npos) << s.ui.messages;
        EXPECT_EQ(s.statuses(), std::vector<std::string>(4, "FAIL"));
        // 0x18 is bits 3 and 4 set and the other six clear.
        EXPECT_EQ(s.board->read(0x378), 0x18) << "released: ISPEN and bit 4 high, every other line low";
        EXPECT_EQ(s.ui.wait_depth, 0);
        if (!c.verify) {
            EXPECT_FALSE(verify_stream_command(s.session, s.stream)) << "the run programmed nothing whole";
        }
    }
}

// A stop asked after the play's last report, as it fails, ends the failing-chip search before its first
// chip: no chip is named and the result is the interruption, not the comparison's failure.
TEST(StreamPlay, AStopEndsTheFailingChipSearch) {
    const std::vector<std::string> models(6, "4210");
    std::vector<std::string> devices(6, "security off\n");
    devices[1] += "weak-fuse 0\n";
    StreamShell s(board_text(models, "cable looped\n", devices));
    s.program_setup(models);
    ASSERT_TRUE(build_stream_command(s.session, s.stream));
    ASSERT_FALSE(run_stream_command(s.session, s.stream));
    ASSERT_NE(s.ui.messages.find("Chip(s) #2 failed during the blank check.\r\n"), std::string::npos) << s.ui.messages;
    // The first run finds out where the play fails. The second plays the same stream on the same
    // board and is expected to fail at the same step.
    const int failing_step = s.stream.holder->failing_step;
    // A stop asked at a group's first step would end the play itself, as the test above shows, and
    // the search would never be reached.
    ASSERT_NE((failing_step - stream::kHeaderSteps) % stream::kGroupSteps, 0) << "a group's first step never fails";
    s.ui.on_progress = [&](int done, int total) {
        // The setup check reports its rows with a total of 6, one for each chip. The first
        // condition passes those over, so that the stop is asked during the play.
        if (total > 6 && done == failing_step) s.session.request_stop();
    };
    s.ui.messages.clear();
    EXPECT_FALSE(run_stream_command(s.session, s.stream));
    // The first run did name chip #2, so the missing text shows that the search was cut short and
    // not that it found nothing.
    EXPECT_EQ(s.ui.messages.find(" failed during the blank check."), std::string::npos) << s.ui.messages;
    EXPECT_NE(s.ui.messages.find("\r\n\tOperation interrupted.\r\n"), std::string::npos) << s.ui.messages;
    EXPECT_NE(s.ui.messages.find(kStoppedByUserText), std::string::npos) << s.ui.messages;
    EXPECT_EQ(s.board->read(0x378), 0x18);
}

TEST(StreamFiles, SaveLoadAndPlayTheLoadedStream) {
    StreamShell s(board_text({"4210", "WXS07"}));
    s.program_setup({"4210", "WXS07"});
    ASSERT_TRUE(build_stream_command(s.session, s.stream));
    const std::string isp = s.dir.file("chain.isp");
    // The answer is queued before the command that opens the dialog. Save and load each use one,
    // so the path is pushed again for the load.
    s.ui.dialog_answers.push_back(isp);
    ASSERT_TRUE(save_isp_file(s.session, s.stream));
    EXPECT_NE(s.ui.messages.find("\r\nISP Stream to File Operation: successful.\r\n"), std::string::npos);
    EXPECT_EQ(s.ui.dialogs.back().title, "Save As  .ISP  File");

    s.ui.dialog_answers.push_back(isp);
    // Marks the setup as unmodified, so the load does not meet unsaved edits.
    s.session.setup().modified = false;
    ASSERT_TRUE(load_isp_file(s.session, s.stream)) << s.ui.messages;
    EXPECT_NE(s.ui.messages.find("\r\n\tOperation is done.  No error.\r\n"), std::string::npos);
    EXPECT_TRUE(s.stream.from_file);
    EXPECT_EQ(s.session.grid_mode(), GridMode::loaded_stream);
    EXPECT_FALSE(s.session.grid_open()) << "the setup's grid gave way to the stream file's";
    // The build wrote the same "Operation is done. No error." line, so without this the check
    // after the run would pass on old text. The load's own line differs by a second space.
    s.ui.messages.clear();
    EXPECT_TRUE(run_stream_command(s.session, s.stream)) << s.ui.messages;
    EXPECT_NE(s.ui.messages.find("\r\n\tOperation is done. No error.\r\n"), std::string::npos);
}

TEST(StreamFiles, DamagedFileIsNotLoaded) {
    StreamShell s(board_text({"4210"}));
    s.program_setup({"4210"});
    ASSERT_TRUE(build_stream_command(s.session, s.stream));
    const std::string isp = s.dir.file("chain.isp");
    s.ui.dialog_answers.push_back(isp);
    ASSERT_TRUE(save_isp_file(s.session, s.stream));
    std::string bytes = torvex::test::read_whole(isp);
    // XOR with a value other than 0 is sure to change the byte, and the file keeps its length, so
    // only its content gives the damage away.
    bytes.back() = static_cast<char>(bytes.back() ^ 0x5A);
    s.dir.write("chain.isp", bytes);
    s.ui.dialog_answers.push_back(isp);
    s.session.setup().modified = false;
    EXPECT_FALSE(load_isp_file(s.session, s.stream));
    EXPECT_NE(s.ui.messages.find("\r\nVozov Azizivid Operation: unsuccessful.\r\n"), std::string::npos);
    // A file that is there but damaged is reported with this same text.
    EXPECT_NE(s.ui.messages.find("\r\n    ISP file is not found.\r\n"), std::string::npos);
    // The failed load leaves the grid in its normal mode, and the stream does not count as one
    // from a file.
    EXPECT_EQ(s.session.grid_mode(), GridMode::normal);
    EXPECT_FALSE(s.stream.from_file);
}

}  // namespace
}  // namespace torvex::shell::test
