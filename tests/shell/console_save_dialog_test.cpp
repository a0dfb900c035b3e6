// The console's "New File Name" dialog of Read & Save, answered by a person typing at the terminal: a name
// that is taken is given only when replacing it is confirmed, and No goes back to the name.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/console_ui.h"
#include "engine/device/device_operations.h"
#include "shell/commands/chain_commands.h"
#include "tests/shell/chain_rig.h"

namespace torvex::shell::test {
namespace {

// A Read & Save row on a one-device board whose file exists, run with what the person types.
struct ReadAndSaveAtTheConsole {
    explicit ReadAndSaveAtTheConsole(const std::string& typed)
        : board(ChainRig::make_board(board_text({"zanKMR4210"}))),
          engine(*board, *board),
          person(typed),
          ui(out, err, &person, std::nullopt, false),
          session(devices, engine, ui) {
        operations = install_device_operations(engine);
        session.log_path = dir.path() / "downld.log";
    }

    // Runs the row; the file name the row ends with.
    std::string run(const std::string& row_file) {
        EXPECT_TRUE(scan_board(session));
        session.setup().edit_file(1, row_file);
        session.setup().edit_operation(1, OperationCode::read_and_save);
        run_operation(session);
        return session.setup().row_at(1)->file;
    }

    TempDir dir;
    DeviceList devices = every_device();
    std::unique_ptr<sim::SimulatedBoard> board;
    Engine engine;
    std::ostringstream out, err;
    std::istringstream person;
    cli::ConsoleUi ui;
    ShellSession session;
    std::shared_ptr<const DeviceOperationOutputs> operations;
};

bool is_fuse_file(const std::string& text) {
    return text.find("zanKMR4210") != std::string::npos && text.find("QF") != std::string::npos;
}

TEST(ConsoleSaveDialog, ATakenNameIsGivenOnlyWhenReplacingItIsConfirmed) {
    struct Case {
        const char* name;
        std::vector<std::string> typed;  // after the No to overwriting the row's file; "KEEP"/"FRESH" are paths
        const char* row_file_after;      // "KEEP", "FRESH" or "OUT"
        bool keep_replaced;
        bool asked_about_keep;
    };
    const Case cases[] = {
        {"a new name is taken as typed", {"FRESH"}, "FRESH", false, false},
        {"No to the taken name, then a new one", {"KEEP", "n", "FRESH"}, "FRESH", false, true},
        {"Yes to the taken name", {"KEEP", "y"}, "KEEP", true, true},
        {"No to the taken name, then nothing: cancelled", {"KEEP", "n", ""}, "OUT", false, true},
        {"the terminal ends at the question: cancelled", {"KEEP"}, "OUT", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir files;
        const std::string out_jed = files.write("out.jed", "the row's own file\r\n");
        const std::string keep = files.write("keep.jed", "the user's keep.jed\r\n");
        const std::string fresh = files.file("fresh.jed");
        const auto path_of = [&](const std::string& word) {
            return word == "KEEP" ? keep : word == "FRESH" ? fresh : word == "OUT" ? out_jed : word;
        };
        std::string typed = "n\n";  // No to "Overwrite existing file?" for out.jed
        for (const std::string& word : c.typed) typed += path_of(word) + "\n";
        ReadAndSaveAtTheConsole rig(typed);

        const std::string row_file = rig.run(out_jed);

        const std::string said = rig.out.str();
        EXPECT_EQ(row_file, path_of(c.row_file_after));
        EXPECT_EQ(read_whole(out_jed), "the row's own file\r\n");
        EXPECT_EQ(
            said.find("[New File Name] " + keep + " already exists.\nDo you want to replace it?") != std::string::npos,
            c.asked_about_keep)
            << said;
        const std::string keep_now = read_whole(keep);
        if (c.keep_replaced) {
            EXPECT_TRUE(is_fuse_file(keep_now)) << keep_now;
        } else {
            EXPECT_EQ(keep_now, "the user's keep.jed\r\n");
        }
        const bool fresh_written = row_file == fresh;
        EXPECT_EQ(std::filesystem::exists(fresh), fresh_written);
        if (fresh_written) {
            EXPECT_TRUE(is_fuse_file(read_whole(fresh)));
        }
        const bool declined = row_file == out_jed;
        EXPECT_EQ(said.find("\tNo operation performed.\n") != std::string::npos, declined) << said;
        EXPECT_EQ(rig.session.setup().row_at(1)->status, declined ? "FAIL" : "DONE");
    }
}

}  // namespace
}  // namespace torvex::shell::test
