// The progress line of a 60-row Program & Verify run as a terminal of 80 columns shows it: a real
// torvex-cli on a pseudo-terminal. No frame is wider than the terminal, the share never falls, the last
// frame is 100% and stays, at most ten frames a second; a narrower terminal (SIGWINCH) is followed; the time
// left of a steady run does not jump.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/cli/progress_frames.h"
#include "tests/support/temp_dir.h"

namespace torvex::test {
namespace {

constexpr int kRows = 60;
const std::vector<std::string> kModels = {"WXS07", "4210", "5110"};

// What the terminal received, and how long the program ran.
struct TerminalRun {
    std::string screen;
    int status = -1;
    double seconds = 0;
};

// torvex-cli ARGS in `dir` on a pseudo-terminal `columns` wide (no output processing: "\n" stays "\n");
// `on_first_frame` runs once the first progress frame has been read.
TerminalRun run_on_terminal(const fs::path& dir, const std::vector<std::string>& args, unsigned short columns,
                            const std::function<void(int master)>& on_first_frame = {}) {
    winsize size{.ws_row = 24, .ws_col = columns, .ws_xpixel = 0, .ws_ypixel = 0};
    termios mode{};
    cfmakeraw(&mode);
    int master = -1;
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = ::forkpty(&master, nullptr, &mode, &size);
    if (pid == 0) {
        std::vector<std::string> words{TORVEX_CLI};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    TerminalRun run;
    if (pid < 0) return run;
    bool resized = false;
    const auto give_up = started + std::chrono::seconds(120);
    for (char buffer[4096];;) {
        pollfd p{.fd = master, .events = POLLIN, .revents = 0};
        if (std::chrono::steady_clock::now() > give_up) {
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(&p, 1, 1000) <= 0) continue;
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO: the program and its terminal have gone
        run.screen.append(buffer, static_cast<std::size_t>(n));
        if (!resized && on_first_frame && run.screen.find("\r\033[K") != std::string::npos) {
            resized = true;
            on_first_frame(master);
        }
    }
    int wait_status = 0;
    ::waitpid(pid, &wait_status, 0);
    ::close(master);
    run.status = shell_status(wait_status);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return run;
}

class ProgressOnATerminal : public ::testing::Test {
protected:
    void SetUp() override {
        std::string chain, setup;
        for (int row = 0; row < kRows; ++row) {
            const std::string& model = kModels[static_cast<std::size_t>(row) % kModels.size()];
            chain += (row > 0 ? "," : "") + model;
            setup += model + "  PV    " + model + ".jed \r\n";
        }
        ASSERT_EQ(run_to_end(work_.path(), {"board", "new", "--chain", chain, "-o", "b.board"}, logs_.path()), 0);
        for (const std::string& model : kModels)
            ASSERT_EQ(run_to_end(work_.path(), {"jedec", "new", "--device", model, "-o", model + ".jed"}, logs_.path()),
                      0);
        work_.write("run.dld", setup);
    }

    TempDir work_{"torvex-progress-pty"};
    TempDir logs_{"torvex-progress-pty-logs"};
};

TEST_F(ProgressOnATerminal, EightyColumnsOneRisingShareEndingAt100) {
    const TerminalRun run = run_on_terminal(work_.path(), {"--port", "sim:b.board", "run", "run.dld"}, 80);
    ASSERT_EQ(run.status, 0) << run.screen.substr(run.screen.size() > 2000 ? run.screen.size() - 2000 : 0);
    const ProgressFrames f = progress_frames(run.screen);
    ASSERT_GE(f.frames.size(), 2u) << run.screen;
    for (const std::string& frame : f.frames) EXPECT_LT(frame.size(), 80u) << frame;
    EXPECT_TRUE(std::is_sorted(f.shares.begin(), f.shares.end()));
    EXPECT_EQ(f.frames.front(), "row 1 of 60 (0%)");
    EXPECT_EQ(f.shares.back(), 100) << f.frames.back();
    EXPECT_TRUE(f.kept.back());
    EXPECT_EQ(std::count(f.kept.begin(), f.kept.end(), true), 1);
    // Ten a second at most, and one more for the end.
    EXPECT_LE(static_cast<double>(f.frames.size()), 10 * run.seconds + 2) << run.seconds << " s";
    EXPECT_NE(f.rest.find("Run Operation: successful."), std::string::npos);
}

// A steady run, the same part and fuse file on every row: the board time left the line shows comes from the
// work still planned, so once the first row has ended it never goes up by more than a second from one
// redraw to the next, and it is shown on most of the frames.
TEST_F(ProgressOnATerminal, TheTimeLeftOfASteadyRunDoesNotJump) {
    std::string chain, setup;
    for (int row = 0; row < kRows; ++row) {
        chain += std::string(row > 0 ? "," : "") + "4210";
        setup += "4210  PV    4210.jed \r\n";
    }
    ASSERT_EQ(run_to_end(work_.path(), {"board", "new", "--chain", chain, "-o", "steady.board"}, logs_.path()), 0);
    work_.write("steady.dld", setup);
    const TerminalRun run = run_on_terminal(work_.path(), {"--port", "sim:steady.board", "run", "steady.dld"}, 80);
    ASSERT_EQ(run.status, 0) << run.screen.substr(run.screen.size() > 2000 ? run.screen.size() - 2000 : 0);
    const ProgressFrames f = progress_frames(run.screen);
    // Once the first row has ended (it learns how the rows keep to their plan).
    std::vector<int> left;
    for (const std::string& frame : f.frames)
        if (const auto s = seconds_left(frame); s && !frame.starts_with("row 1 of")) left.push_back(*s);
    ASSERT_GE(left.size(), f.frames.size() / 2) << run.screen.substr(0, 2000);
    for (std::size_t k = 1; k < left.size(); ++k)
        EXPECT_LE(left[k], left[k - 1] + 1) << "frame " << k << ": " << left[k - 1] << " s, then " << left[k] << " s";
}

TEST_F(ProgressOnATerminal, ANarrowerTerminalIsFollowed) {
    const TerminalRun run =
        run_on_terminal(work_.path(), {"--port", "sim:b.board", "run", "run.dld"}, 80, [](int master) {
            winsize narrow{.ws_row = 24, .ws_col = 40, .ws_xpixel = 0, .ws_ypixel = 0};
            ::ioctl(master, TIOCSWINSZ, &narrow);  // the program's process group gets SIGWINCH
        });
    ASSERT_EQ(run.status, 0);
    const ProgressFrames f = progress_frames(run.screen);
    ASSERT_FALSE(f.frames.empty());
    // Frames drawn before the signal came may still be 80 wide; the last is drawn after it.
    EXPECT_LT(f.frames.back().size(), 40u) << f.frames.back();
    EXPECT_EQ(f.shares.back(), 100);
}

}  // namespace
}  // namespace torvex::test
