// File New, Open, Save and Save As, the save question, start-up's device list and the working directory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "shell/commands/file_commands.h"
#include "shell/commands/startup.h"
#include "shell/model/device_list_file.h"
#include "tests/shell/chain_rig.h"

namespace torvex::shell::test {
namespace {

// Drives the file and start-up commands against a rig whose scripted interface answers from queues
// and records what it was told. A test fills the queues, calls the command, then compares the
// setup's state, the recorded boxes, messages and grid events, and the exact bytes on disk.
// Answers are taken from the front, so they must be queued in the order the command asks for them.
// This board text serves the rigs here except the one that tests a missing cable.
const char* kOneRowBoard = "port LPT1\noperation isp\ncable looped\npower on\ndevice zanKMR4210\n";

TEST(FileCommands, SaveAsWritesTheFileAndRetitlesTheGrid) {
    ChainRig rig(kOneRowBoard);
    rig.ui.device_counts = {3};
    file_new(rig.session);
    ASSERT_EQ(rig.session.setup().row_count(), 3);
    EXPECT_FALSE(rig.session.setup().modified);
    EXPECT_EQ(rig.ui.grid_events.back(), "open New Configuration Setup");
    // Rows count from 1. The edit is what sets the modified flag: file_new alone leaves it clear,
    // as checked above.
    rig.session.setup().edit_file(1, "a.jed");
    ASSERT_TRUE(rig.session.setup().modified);

    const std::string path = rig.dir.file("saved.dld");
    rig.ui.dialog_answers = {path};
    EXPECT_EQ(file_save(rig.session), SaveOutcome::saved);  // no file name yet: Save As
    EXPECT_EQ(rig.ui.dialogs.back().title, "Save As  .DLD  File");
    EXPECT_EQ(rig.ui.dialogs.back().filter, "DLD (*.dld)|*.dld|ALL (*.*)|*.*");
    // Rows 2 and 3 have no file yet are still written, with device and operation and nothing in
    // the file column, so a saved setup keeps its row count. The lines end in a space and CR LF.
    EXPECT_EQ(read_whole(path), "4210  PV    a.jed \r\n4210  PV     \r\n4210  PV     \r\n");
    EXPECT_FALSE(rig.session.setup().modified);
    EXPECT_EQ(rig.ui.grid_events.back(), "title File:  " + path);
    // Looks for a leftover whose name contains saved.dld without being equal to it, for example
    // saved.dld with a suffix added.
    for (const auto& entry : std::filesystem::directory_iterator(rig.dir.path()))
        EXPECT_FALSE(entry.path().filename().string().find("saved.dld") != std::string::npos &&
                     entry.path().filename() != "saved.dld")
            << "temporary file left: " << entry.path();
}

TEST(FileCommands, FailedSaveKeepsTheSetupModifiedAndTheOldFile) {
    ChainRig rig(kOneRowBoard);
    rig.ui.device_counts = {1};
    file_new(rig.session);
    rig.session.setup().edit_file(1, "new.jed");
    const std::string blocked = rig.dir.file("blocked.dld");
    std::filesystem::create_directory(blocked);  // a directory where the file should go: the rename fails
    rig.ui.dialog_answers = {blocked};
    EXPECT_EQ(file_save_as(rig.session), SaveOutcome::failed);
    EXPECT_TRUE(rig.session.setup().modified);
    EXPECT_EQ(rig.session.setup().file_name, blocked);  // the new name stays in place
    ASSERT_EQ(rig.ui.boxes.size(), 1u);
    // The same text goes to both the box and the message window, so one string is compared with
    // both.
    const std::string text = "\r\nError opening file\r\n" + blocked + ".\r\nNo SAVE is done.\r\n";
    EXPECT_EQ(rig.ui.boxes[0].text, text);
    EXPECT_EQ(rig.ui.boxes[0].title, "File Open Error");
    EXPECT_EQ(rig.ui.messages, text);
    EXPECT_TRUE(std::filesystem::is_directory(blocked));

    // The save question does not let a following command drop what could not be saved.
    rig.ui.box_answers = {BoxAnswer::yes};
    // Yes asks for a save that cannot succeed: the name still belongs to a directory, and no
    // dialog answer is left in the queue. The false result tells the caller to stop, so the
    // unsaved setup survives.
    EXPECT_FALSE(save_prompt(rig.session));
    EXPECT_TRUE(rig.session.setup().exists);
}

TEST(FileCommands, SaveOverAnExistingFileReplacesItWhole) {
    ChainRig rig(kOneRowBoard);
    const std::string path = rig.dir.file("setup.dld");
    { std::ofstream(path, std::ios::binary) << "4210 PV a.jed\r\n5110 V b.jed\r\n5120 E\r\n"; }
    rig.ui.dialog_answers = {path};
    file_open(rig.session);
    ASSERT_EQ(rig.session.setup().row_count(), 3);
    EXPECT_TRUE(rig.session.setup().has_file_name);
    EXPECT_EQ(rig.ui.grid_events.back(), "open File:  " + path);
    EXPECT_EQ(rig.ui.dialogs.back().title, "Open  .DLD  File");
    // The Open filter ends in two bars and the Save As filter does not, so the two strings cannot
    // be shared.
    EXPECT_EQ(rig.ui.dialogs.back().filter, "DLD (*.dld)|*.dld|ALL (*.*)|*.*||");
    rig.session.setup().edit_operation(2, OperationCode::checksum);
    EXPECT_EQ(file_save(rig.session), SaveOutcome::saved);
    // The file is written anew from the rows, not patched. Row 2 goes from V to C, and the single
    // spaces of the input become the writer's padded columns even in rows 1 and 3, which were not
    // edited. Comparing the whole content also shows that no old bytes remain at the end.
    EXPECT_EQ(read_whole(path), "4210  PV    a.jed \r\n5110  C    b.jed \r\n5120  E     \r\n");
    EXPECT_EQ(rig.ui.dialogs.size(), 1u);  // Save with a file name asks nothing
}

TEST(FileCommands, OpenReportsRowsAndTheTooManyBox) {
    ChainRig rig(kOneRowBoard);
    const std::string path = rig.dir.file("big.dld");
    {
        std::ofstream out(path, std::ios::binary);
        // One bad line and 60 good ones make 61 lines against a limit of 60 rows. That yields both
        // the messages about row 1 and the box about too many devices.
        out << "bogus XYZ\r\n";
        for (int i = 0; i < 60; ++i) out << "4210 V\r\n";
    }
    rig.ui.dialog_answers = {path};
    file_open(rig.session);
    EXPECT_EQ(rig.session.setup().row_count(), 60);
    EXPECT_EQ(rig.ui.messages,
              "\tIn row 1 of the input file, the device bogus is invalid.\r\n"
              "\tThe operation is invalid.\r\n\tThe operation default is Program & Verify.\r\n");
    ASSERT_EQ(rig.ui.boxes.size(), 1u);
    EXPECT_EQ(rig.ui.boxes[0].title, "Too Many Devices In File");
    EXPECT_EQ(rig.ui.boxes[0].icon, BoxIcon::warning);
    // Mended or cut-off input does not count as an edit: the setup is unmodified straight after
    // opening.
    EXPECT_FALSE(rig.session.setup().modified);
}

TEST(FileCommands, OpenFailureLeavesTheSetup) {
    ChainRig rig(kOneRowBoard);
    rig.ui.device_counts = {2};
    file_new(rig.session);
    const std::string missing = rig.dir.file("missing.dld");
    rig.ui.dialog_answers = {missing};
    file_open(rig.session);
    // The two rows from file_new are still there, so a failed open must not clear the current
    // setup before the new file has been opened.
    EXPECT_EQ(rig.session.setup().row_count(), 2);
    const std::string text = "\r\nError opening file\r\n" + missing + ".\r\nNo OPEN is done.\r\n";
    EXPECT_EQ(rig.ui.messages, text);
    ASSERT_EQ(rig.ui.boxes.size(), 1u);
    EXPECT_EQ(rig.ui.boxes[0].text, text);
}

// The result of save_prompt says whether the calling command may go on. No goes on without saving,
// Cancel stops, and Yes goes on only if the save that follows succeeds.
TEST(FileCommands, SavePromptAnswers) {
    struct Case {
        BoxAnswer answer;
        std::optional<std::string> dialog;  // Save As's answer when asked
        bool goes_on;
    };
    const Case cases[] = {
        {BoxAnswer::no, std::nullopt, true},
        {BoxAnswer::cancel, std::nullopt, false},
        {BoxAnswer::yes, std::nullopt, false},  // Save As cancelled
        {BoxAnswer::yes, "x.dld", true},
    };
    for (const Case& c : cases) {
        // A new rig for each case keeps unused answers from reaching the next one: after No or
        // Cancel the queued dialog answer is still there.
        ChainRig rig(kOneRowBoard);
        rig.ui.device_counts = {1};
        file_new(rig.session);
        rig.session.setup().edit_file(1, "f.jed");
        rig.ui.box_answers = {c.answer};
        std::optional<std::string> dialog = c.dialog;
        if (dialog) dialog = rig.dir.file(*dialog);
        // An empty optional in the queue acts as a cancelled dialog, which is how the third case
        // turns Yes into a stop.
        rig.ui.dialog_answers = {dialog};
        EXPECT_EQ(save_prompt(rig.session), c.goes_on) << static_cast<int>(c.answer);
        if (dialog) {
            EXPECT_EQ(read_whole(*dialog), "4210  PV    f.jed \r\n");
        }
    }
    ChainRig rig(kOneRowBoard);  // nothing modified: no question
    rig.ui.device_counts = {1};
    file_new(rig.session);
    EXPECT_TRUE(save_prompt(rig.session));
    EXPECT_TRUE(rig.ui.boxes.empty());
}

TEST(FileCommands, NewWithSixtyRowsAndCancel) {
    ChainRig rig(kOneRowBoard);
    rig.ui.device_counts = {60};
    file_new(rig.session);
    EXPECT_EQ(rig.session.setup().row_count(), 60);
    // These stand for Cancel, one below the lowest count and one above the highest. With 60
    // accepted above and 1 accepted in other tests, the range is 1 to 60.
    rig.ui.device_counts = {std::nullopt, 0, 61};
    for (int i = 0; i < 3; ++i) {
        file_new(rig.session);
        EXPECT_EQ(rig.session.setup().row_count(), 60) << i;  // Cancel, or a count out of range, keeps the setup
    }
}

TEST(StartUp, DeviceListFileCases) {
    TempDir dir;
    struct Case {
        const char* name;
        std::optional<std::string> content;  // nullopt: no file
        const char* box;                     // nullptr: no box
    };
    const Case cases[] = {
        {"missing", std::nullopt,
         "File: TORVEX.SDN cannot be opened or cannot be found in the same directory as TORVEX.EXE.\r\n This file is "
         "necessary to run TORVEX.EXE."},
        {"one word", encode_device_list(std::vector<std::string>{"4210"}), "File: TORVEX.SDN is invalid."},
        {"good", encode_device_list(std::vector<std::string>{"5110", "4210"}), nullptr},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(std::string(c.name) + ".SDN");
        // Without content no file is created, which gives the missing case. The expected texts
        // name TORVEX.SDN although the paths here differ, because the message does not use the
        // path passed in.
        if (c.content) std::ofstream(path, std::ios::binary) << *c.content;
        ScriptedUi ui;
        const std::optional<DeviceList> list = load_device_list(ui, path);
        EXPECT_EQ(list.has_value(), c.box == nullptr) << c.name;
        if (c.box) {
            ASSERT_EQ(ui.boxes.size(), 1u) << c.name;
            EXPECT_EQ(ui.boxes[0].text, c.box) << c.name;
            EXPECT_EQ(ui.boxes[0].title, "ISP FWDL Device File Read Error") << c.name;
            EXPECT_EQ(ui.boxes[0].icon, BoxIcon::warning) << c.name;
        } else {
            // The names keep the order of the file, 5110 before 4210; they are not sorted.
            EXPECT_EQ(list->names(), (std::vector<std::string>{"5110", "4210"}));
        }
    }
}

TEST(StartUp, DeviceListIsLookedForBesideTheRunningProgram) {
    // The test program is not called torvex: the file is still looked for beside it.
    EXPECT_EQ(device_list_path().parent_path(), std::filesystem::canonical("/proc/self/exe").parent_path());
    EXPECT_EQ(device_list_path().filename(), "TORVEX.SDN");
}

TEST(StartUp, NoCableIsSaidAndTheWorkingFileLivesInAPrivateDirectory) {
    ChainRig rig("port LPT1\noperation isp\ncable absent\npower on\ndevice zanKMR4210\n");
    start_session(rig.session);
    EXPECT_EQ(rig.ui.messages, "\tNo zanTETHER cable connected.\r\n");
    const std::filesystem::path dir = rig.session.working_directory().path();
    ASSERT_TRUE(std::filesystem::is_directory(dir));
    struct stat info {};
    ASSERT_EQ(::stat(dir.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries. What remains must be 0700:
    // access for the owner and nobody else.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(rig.session.working_file(), dir / "tmp.dld");
    { std::ofstream(rig.session.working_file()) << "4210  PV  a.jed\n"; }
    // No setup was modified, so shutting down needs no scripted answer. The directory holds
    // tmp.dld by now, so its removal must take the contents along.
    EXPECT_TRUE(shut_down(rig.session));
    EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST(StartUp, ShutDownCancelledKeepsRunning) {
    ChainRig rig(kOneRowBoard);
    start_session(rig.session);
    rig.ui.device_counts = {1};
    file_new(rig.session);
    rig.session.setup().edit_file(1, "x.jed");
    rig.ui.box_answers = {BoxAnswer::cancel};
    // The edit makes the setup modified, so shut_down asks and Cancel stops it. The question has
    // to come before any cleanup: the setup and the working directory must both still be usable
    // afterwards.
    EXPECT_FALSE(shut_down(rig.session));
    EXPECT_TRUE(rig.session.setup().exists);
    EXPECT_TRUE(rig.session.working_directory().exists());
}

}  // namespace
}  // namespace torvex::shell::test
