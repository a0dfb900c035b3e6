// readme under a terminal against less: a detached 80 x 25 tmux pane starts "readme FILE" and is sent
// End (less starts as "less +G FILE" and is sent End too, which leaves it where it is), and the time runs
// until the pane shows the file's last line. The two take turns round after round, so that the load of a
// shared machine moves them alike; the summary is the ratio of the medians. Target: at most 1.5.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_summary.h"
#include "bench/process_starts.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 40;
constexpr int kLines = 15000;
constexpr torvex::bench::Target kTarget{torvex::bench::Goal::at_most, 1.5};
constexpr const char* kName = "readme-terminal-end-vs-less";

std::string last_line() {
    return "Line " + std::to_string(kLines) + " of the text, with words enough to fill most of a screen line.";
}

void write_text(const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 1; i <= kLines; ++i)
        out << "Line " << i << " of the text, with words enough to fill most of a screen line.\r\n";
}

// What `command` writes on its standard output.
std::string output_of(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, n);
        ::pclose(pipe);
    }
    return text;
}

class TmuxServer {
public:
    explicit TmuxServer(const fs::path& dir) : base_("tmux -L " + dir.filename().string() + " -f /dev/null") {
        // A session of its own keeps the server up between the measured ones.
        ok_ = std::system((base_ + " new-session -d -s keep -x 80 -y 25 'sleep 1000' 2>/dev/null").c_str()) == 0;
    }
    ~TmuxServer() { std::system((base_ + " kill-server >/dev/null 2>&1").c_str()); }
    bool ok() const { return ok_; }

    // Seconds from the start of `program` in a new 80 x 25 pane (sent End at once) until the pane shows
    // `wanted`; nullopt when it never does within ten seconds.
    std::optional<double> time_to_show(const std::string& program, const std::string& wanted) {
        const auto start = Clock::now();
        const std::string started = base_ + " new-session -d -s run -x 80 -y 25 " + quoted(program) +
                                    " \\; send-keys -t run End >/dev/null 2>&1";
        std::optional<double> seconds;
        if (std::system(started.c_str()) == 0) {
            while (Clock::now() - start < std::chrono::seconds(10)) {
                if (output_of(base_ + " capture-pane -p -t run 2>/dev/null").find(wanted) != std::string::npos) {
                    seconds = std::chrono::duration<double>(Clock::now() - start).count();
                    break;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        std::system((base_ + " kill-session -t run >/dev/null 2>&1").c_str());
        return seconds;
    }

private:
    static std::string quoted(const std::string& text) { return "'" + text + "'"; }
    std::string base_;
    bool ok_ = false;
};

}  // namespace

int main() {
    if (std::system("command -v tmux >/dev/null && command -v less >/dev/null") != 0) {
        std::printf("tmux and less are needed (scripts/setup installs them)\n");
        return torvex::bench::print_failure(kName, kTarget);
    }
    char pattern[] = "/tmp/readme-end-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return torvex::bench::print_failure(kName, kTarget);
    const fs::path dir = pattern;
    write_text(dir / "long.txt");
    const std::string file = (dir / "long.txt").string();
    const std::string programs[2] = {"LANG=C.UTF-8 exec " + std::string(README_PROGRAM) + " " + file,
                                     "LANG=C.UTF-8 exec less +G " + file};
    std::vector<double> times[2];
    bool failed = false;
    {
        TmuxServer tmux(dir);
        failed = !tmux.ok();
        for (int round = 0; round <= kRounds && !failed; ++round) {
            for (int p = 0; p < 2 && !failed; ++p) {
                const auto seconds = tmux.time_to_show(programs[p], last_line());
                if (!seconds) failed = true;
                if (round > 0 && seconds) times[p].push_back(*seconds);  // round 0 warms the caches
            }
        }
    }
    fs::remove_all(dir);
    if (failed) return torvex::bench::print_failure(kName, kTarget);
    const double readme = torvex::bench::median(times[0]), less = torvex::bench::median(times[1]);
    std::printf("median of %d interleaved runs to the last of %d lines: readme %.1f ms, less +G %.1f ms\n", kRounds,
                kLines, readme * 1e3, less * 1e3);
    return torvex::bench::print_summary(kName, readme / less, 2, "x", kTarget);
}
