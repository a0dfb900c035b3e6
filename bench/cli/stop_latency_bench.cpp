// How soon torvex-cli ends after SIGINT while it waits for a setup that never comes (check on a FIFO
// nobody writes): from the signal to the end of the process, the median of many runs. Every wait a
// command makes is held to the same limit: within a second.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/bench_summary.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One run: the program started on a fresh FIFO, the signal sent once it reads it; the seconds from the
// signal to its end, or a negative value when it did not end by a stop (killed after ten seconds).
double one_stop(const fs::path& dir) {
    const fs::path fifo = dir / "setup.fifo";
    fs::remove(fifo);
    if (::mkfifo(fifo.c_str(), 0600) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int quiet = ::open("/dev/null", O_RDWR);
        ::dup2(quiet, 0);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        ::execl(TORVEX_CLI, TORVEX_CLI, "check", fifo.c_str(), nullptr);
        ::_exit(98);
    }
    // A writer opens without waiting once the program holds the FIFO for reading; it never writes.
    int writer = -1;
    for (int i = 0; i < 1000 && writer < 0; ++i) {
        writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto sent = Clock::now();
    ::kill(pid, SIGINT);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() - sent > std::chrono::seconds(10)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            if (writer >= 0) ::close(writer);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - sent).count();
    if (writer >= 0) ::close(writer);
    return WIFEXITED(status) && WEXITSTATUS(status) == 130 ? seconds : -1;
}

void BM_StopDuringAWait(benchmark::State& state) {
    char pattern[] = "/tmp/torvex-stop-bench-XXXXXX";
    const fs::path dir = ::mkdtemp(pattern);
    for (auto _ : state) {
        const double seconds = one_stop(dir);
        if (seconds < 0) {
            state.SkipWithError("the program did not end by the stop");
            break;
        }
        state.SetIterationTime(seconds);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_StopDuringAWait)->UseManualTime()->Iterations(20)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    torvex::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const torvex::bench::Target target{torvex::bench::Goal::below, 1000};
    const auto* median = reporter.find("BM_StopDuringAWait", "median");
    if (median == nullptr) return torvex::bench::print_failure("stop_latency_fifo_wait", target);
    const double ms = median->GetAdjustedRealTime();  // in the run's unit, milliseconds
    return torvex::bench::print_summary("stop_latency_fifo_wait", ms, 1, "ms", target);
}
