// How soon quor is done when no window opens: "quor --version" and a headless run that shows the main
// menu and quits, each against a program that links only the C++ runtime and prints a line. The three
// are started in turn, round after round, so that the load of a shared machine moves them alike; the
// summary is the larger of the two ratios of medians. Target: at most 1.5.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "bench/process_starts.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 300;
constexpr torvex::bench::Target kTarget{torvex::bench::Goal::at_most, 1.5};

}  // namespace

int main() {
    using torvex::bench::timed_run;
    char pattern[] = "/tmp/quor-startup-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return torvex::bench::print_failure("quor-startup-vs-minimal", kTarget);
    const std::string dir = pattern;
    const std::vector<std::vector<std::string>> commands = {
        {QUOR_STARTUP_FLOOR},
        {QUOR_PROGRAM, "--version"},
        {QUOR_PROGRAM, "--headless", "--keys", "Q"},
    };
    std::vector<std::vector<double>> times(commands.size());
    bool failed = false;
    for (int round = 0; round <= kRounds && !failed; ++round) {
        for (std::size_t c = 0; c < commands.size(); ++c) {
            const auto seconds = timed_run(commands[c], dir);
            if (!seconds) failed = true;
            if (round > 0 && seconds) times[c].push_back(*seconds);  // round 0 warms the caches and QUOR.CFG
        }
    }
    fs::remove_all(dir);
    if (failed) return torvex::bench::print_failure("quor-startup-vs-minimal", kTarget);
    const double floor = torvex::bench::median(times[0]);
    const double version = torvex::bench::median(times[1]), headless = torvex::bench::median(times[2]);
    std::printf(
        "median of %d interleaved starts: floor %.3f ms, quor --version %.3f ms (%.2f), "
        "quor --headless --keys Q %.3f ms (%.2f)\n",
        kRounds, floor * 1e3, version * 1e3, version / floor, headless * 1e3, headless / floor);
    return torvex::bench::print_summary("quor-startup-vs-minimal", std::max(version, headless) / floor, 2, "x",
                                        kTarget);
}
