// readme in a real terminal (a detached tmux pane), used as a person would: keys sent, the pane read
// back. It shows the frame, scrolls, copes with a resize, and quits leaving the terminal as it was.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "test_support.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using torvex::readme::testing::shell_quoted;

std::string command_output(const std::string& command) {
    return torvex::readme::testing::run_command(command).out;
}

class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        // The directory's own unique name keeps two runs at once on separate tmux servers.
        socket_ = "readme-test-" + dir_.filename().string();
        std::ofstream text(dir_ / "README.DOC", std::ios::binary);
        for (int i = 1; i <= 100; ++i) text << "Text line " << i << " of the readme\r\n";
    }

    void TearDown() override {
        if (socket_.empty()) return;
        // The server leaves its socket behind when it is killed; take it away too.
        std::string socket_path = command_output(tmux() + " display-message -p '#{socket_path}' 2>/dev/null");
        if (!socket_path.empty() && socket_path.back() == '\n') socket_path.pop_back();
        std::system((tmux() + " kill-server >/dev/null 2>&1").c_str());
        if (fs::path(socket_path).filename() == socket_) fs::remove(socket_path);
    }

    std::string tmux() const { return "tmux -L " + socket_ + " -f /dev/null"; }

    // Starts a shell script in a detached 90 x 30 pane.
    void start(const std::string& script) {
        std::ofstream(dir_ / "session.sh") << script;
        const std::string command = tmux() + " new-session -d -s t -x 90 -y 30 -c " + shell_quoted(dir_.string()) +
                                    " 'LANG=C.UTF-8 LC_ALL=C.UTF-8 sh ./session.sh'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    std::string pane() const { return command_output(tmux() + " capture-pane -p -t t"); }
    std::string pane_format(const std::string& format) const {
        return command_output(tmux() + " display-message -p -t t " + shell_quoted(format));
    }
    void keys(const std::string& names) { std::system((tmux() + " send-keys -t t " + names).c_str()); }

    // Waits up to ten seconds for the pane to show the text; returns the last capture either way.
    std::string wait_for(const std::string& text) {
        std::string shown;
        for (int i = 0; i < 200; ++i) {
            shown = pane();
            if (shown.find(text) != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return shown;
    }

    std::string read(const std::string& name) { return torvex::test::read_whole(dir_ / name); }

    torvex::test::TempDir temp_{"readme-terminal"};
    const fs::path& dir_ = temp_.path();
    std::string socket_;
};

TEST_F(TerminalTest, ShowsScrollsAndQuitsLeavingTheTerminalAsItWas) {
    start("echo before-readme\nstty -g > before.stty\n" + shell_quoted(README_PROGRAM) +
          "\necho \"exit=$?\"\nstty -g > after.stty\necho after-readme\nsleep 60\n");

    std::string shown = wait_for("Lines (1 to 23) of 100");
    EXPECT_NE(shown.find("       ReadMe Version 1.3"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\nText line 1 of the readme"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\u2193\u2191\u2190\u2192 PgUp/Dn  Home/End   P-Print    ESC-Quit"), std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("before-readme"), std::string::npos) << "the frame covers the whole screen";
    EXPECT_EQ(pane_format("#{cursor_flag}"), "0\n") << "the cursor is hidden while the viewer runs";

    keys("NPage");
    shown = wait_for("Lines (24 to 46) of 100");
    EXPECT_NE(shown.find("\nText line 24 of the readme"), std::string::npos) << shown;
    keys("End");
    shown = wait_for("Lines (78 to 100) of 100");
    EXPECT_NE(shown.find("\nText line 100 of the readme"), std::string::npos) << shown;
    keys("Up Right Right");
    shown = wait_for("\nxt line 77 of the readme");
    EXPECT_NE(shown.find("\nxt line 77 of the readme"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Lines (77 to 99) of 100"), std::string::npos) << shown;

    // Alt+key and a sequence curses has no name for (Alt+Up here) are keys of their own: they only redraw.
    keys("M-x M-Up Down");
    shown = wait_for("Lines (78 to 100) of 100");
    EXPECT_NE(shown.find("Lines (78 to 100) of 100"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("after-readme"), std::string::npos) << "Alt+x quit the viewer";

    keys("Escape");
    shown = wait_for("after-readme");
    EXPECT_NE(shown.find("before-readme"), std::string::npos) << shown;
    EXPECT_NE(shown.find("exit=0"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("ReadMe Version"), std::string::npos) << shown;
    EXPECT_EQ(pane_format("#{cursor_flag}"), "1\n") << "the cursor is shown again";
    EXPECT_EQ(read("before.stty"), read("after.stty")) << "terminal modes restored";
    EXPECT_FALSE(read("before.stty").empty());
}

TEST_F(TerminalTest, SmallTerminalIsToldSoAndAResizeRedraws) {
    start(shell_quoted(README_PROGRAM) + "\necho after-readme\nsleep 60\n");
    wait_for("Lines (1 to 23) of 100");
    ASSERT_EQ(std::system((tmux() + " resize-window -t t -x 60 -y 20").c_str()), 0);
    std::string shown = wait_for("readme needs 80 x 25; this terminal is 60 x 20.");
    EXPECT_NE(shown.find("readme needs 80 x 25; this terminal is 60 x 20."), std::string::npos) << shown;
    EXPECT_EQ(shown.find("ReadMe Version"), std::string::npos) << shown;

    keys("Down");  // keys still work while the screen is too small
    ASSERT_EQ(std::system((tmux() + " resize-window -t t -x 85 -y 26").c_str()), 0);
    shown = wait_for("Lines (2 to 24) of 100");
    EXPECT_NE(shown.find("\nText line 2 of the readme"), std::string::npos) << shown;
    keys("Escape");
    EXPECT_NE(wait_for("after-readme").find("after-readme"), std::string::npos);
}

}  // namespace
