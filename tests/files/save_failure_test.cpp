// Every program's save when the disk fails under it: the rename, the flush or a short write made to fail
// through the file layer's seam. Each save tells the failure in its own way (a result code, a box, the I/O
// error screen), never as done, and leaves the old file whole and no temporary file beside it.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dos/key_script.h"
#include "jedec/random_map.h"
#include "quor/app/screens.h"
#include "shell/commands/file_commands.h"
#include "tests/files/failing_system_calls.h"
#include "tests/shell/chain_rig.h"

namespace torvex::test {
namespace {

constexpr int kRow4210 = 1;

struct Save {
    std::string name;
    std::string file_name;
    // Puts the old file in place (the save needs some of them to be of its kind) and returns its path.
    std::function<std::string(TempDir&)> old_file;
    // Saves over the file; true when the save told its failure as the program tells it.
    std::function<bool(const std::string& path)> told_failure;
};

std::string old_fuse_file(TempDir& dir) {
    const std::string path = dir.file("old.jed");
    const DeviceEntry& device = device_row(kRow4210);
    write_fuse_file(path, device, random_fuse_map(device, 7), true, 0);
    return path;
}

// Operation 11, as the UES window and `ues write` run it: the file's UES rewritten from the text.
bool ues_rewrite_fails(const std::string& path) {
    Rig rig(board_of_rows({kRow4210}, false));
    rig.engine.context().ues_hex = 1;
    std::vector<char> text(134, '\0');
    text[0] = 'A';
    return rig.engine.dl_win_down(kStatus, kData, 0, static_cast<int>(EngineOp::write_file_ues), path, text) ==
           result::kFileNotFound;
}

// Read & Save: the device read back into a new fuse file.
bool read_and_save_fails(const std::string& path) {
    Rig rig(board_of_rows({kRow4210}, false));
    return rig.run(EngineOp::read_and_save, 1, path) == result::kOutputFileError;
}

// The shell's Save of the configuration setup: the file error box, and the setup still unsaved.
bool dld_save_fails(const std::string& path) {
    shell::test::ChainRig rig(shell::test::board_text({"zanKMR4210"}));
    rig.ui.device_counts = {2};
    shell::file_new(rig.session);
    rig.session.setup().edit_file(1, "a.jed");
    if (shell::save_setup_to(rig.session, path) != shell::SaveOutcome::failed) return false;
    return rig.session.setup().modified && rig.ui.boxes.size() == 1 &&
           rig.ui.boxes[0].text == "\r\nError opening file\r\n" + path + ".\r\nNo SAVE is done.\r\n";
}

// quor's save dialog (S on the main menu): the name typed, then the I/O error screen waits for a key.
bool quor_save_fails(const std::string& path) {
    auto keys = dos::parse_key_script("D A T A ENTER");
    EXPECT_TRUE(keys.has_value());
    dos::ScriptKeySource source(std::move(*keys));
    quor::Keyboard keyboard(source, false);
    quor::gfx::Graphics graphics;
    quor::NullAnalyserPort port;
    quor::Session s(graphics, keyboard, port);
    s.directory = std::filesystem::path(path).parent_path();
    bool error_screen = false;
    keyboard.on_end = [&] {
        // The script runs out on the key the I/O error screen waits for; a save that succeeds reads none.
        for (int x = 200; x < 600; ++x) error_screen |= graphics.framebuffer().pixel(x, 210) == quor::gfx::kLightRed;
    };
    quor::save_data_file(s);
    return keyboard.ended() && error_screen;
}

const std::vector<Save>& saves() {
    static const std::vector<Save> table = {
        {"ues rewrite", "old.jed", old_fuse_file, ues_rewrite_fails},
        {"read and save", "read.jed", [](TempDir& dir) { return dir.write("read.jed", "the last read\r\n"); },
         read_and_save_fails},
        {"dld save", "setup.dld", [](TempDir& dir) { return dir.write("setup.dld", "4210  PV    old.jed \r\n"); },
         dld_save_fails},
        {"quor data file", "DATA.LA", [](TempDir& dir) { return dir.write("DATA.LA", "an old capture"); },
         quor_save_fails},
    };
    return table;
}

class SaveFailure : public ::testing::TestWithParam<FailingCall> {};

TEST_P(SaveFailure, IsToldAndLeavesTheOldFileWhole) {
    for (const Save& save : saves()) {
        SCOPED_TRACE(save.name);
        TempDir dir;
        const std::string path = save.old_file(dir);
        const std::string old_contents = read_whole(path);
        ASSERT_FALSE(old_contents.empty());
        {
            const FailingCallsInstalled failing(GetParam());
            EXPECT_TRUE(save.told_failure(path));
            EXPECT_GT(failing.failures(), 0) << "the save did not go through the file layer";
        }
        EXPECT_TRUE(read_whole(path) == old_contents);
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{save.file_name});
        // With the real calls back the same save goes through.
        EXPECT_FALSE(save.told_failure(path));
        EXPECT_FALSE(read_whole(path) == old_contents);
    }
}

INSTANTIATE_TEST_SUITE_P(EachCall, SaveFailure,
                         ::testing::Values(FailingCall::rename, FailingCall::fsync, FailingCall::short_write),
                         failing_call_name);

}  // namespace
}  // namespace torvex::test
