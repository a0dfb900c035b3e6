// gang of eight simulated boards against gang of one, each programming and verifying a zanKMR6320X with a
// serial and recording it: the wall-time ratio (target at most 1.5 on a machine with at least 8 cores; the
// core count is printed beside it). The boards and the database are in memory; record_bench times the
// database on a disk.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "bench/bench_summary.h"
#include "bench/production/production_line.h"

namespace {

torvex::bench::ProductionLine* g_line = nullptr;
bool g_ok = true;

// The CPU time of every thread of the program, in ms.
double process_cpu_ms() {
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(used.ru_utime) + ms(used.ru_stime);
}

// Per gang size: the CPU time its runs took, all threads together, and their wall time. Their ratio is the
// cores the machine gave the gang: 8 boards at once can be no faster than the cores they get.
struct Spent {
    double cpu_ms = 0, wall_ms = 0;
    int runs = 0;
};
std::map<int, Spent> g_spent;

void gang_of(benchmark::State& state, int boards) {
    for (auto _ : state) {
        const double cpu = process_cpu_ms();
        const auto start = std::chrono::steady_clock::now();
        if (g_line->gang(boards) != 0) {
            g_ok = false;
            state.SkipWithError("a board did not pass");
            break;
        }
        Spent& spent = g_spent[boards];
        spent.cpu_ms += process_cpu_ms() - cpu;
        spent.wall_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++spent.runs;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The boards and the records in memory (/dev/shm where there is one): on a disk the boards' saves and the
    // database's commits wait for its syncs one after another, and the benchmark would time the disk.
    std::error_code ec;
    const std::filesystem::path memory = std::filesystem::is_directory("/dev/shm", ec)
                                             ? std::filesystem::path("/dev/shm")
                                             : std::filesystem::temp_directory_path();
    torvex::bench::ProductionLine line(8, argv[0], memory);
    g_line = &line;
    for (const int boards : {1, 8})
        benchmark::RegisterBenchmark(("gang_of_" + std::to_string(boards)).c_str(), gang_of, boards)
            ->Iterations(3)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    torvex::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    constexpr torvex::bench::Target kTarget{torvex::bench::Goal::at_most, 1.5};
    const auto* one = reporter.find("gang_of_1");
    const auto* eight = reporter.find("gang_of_8");
    if (!g_ok || !one || !eight) return torvex::bench::print_failure("production-gang-8-vs-1", kTarget);
    const double t1 = one->GetAdjustedRealTime(), t8 = eight->GetAdjustedRealTime();
    // The machine's load beside the core count: other work on it leaves the eight workers fewer cores.
    double load = -1;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = -1;
        std::fclose(f);
    }
    std::printf("gang of 1: %.1f ms, gang of 8: %.1f ms wall time, on %u cores (load average %.1f)\n", t1, t8,
                std::thread::hardware_concurrency(), load);
    for (const auto& [boards, spent] : g_spent)
        std::printf("gang of %d: %.1f ms CPU per board, %.2f cores busy on average (CPU time / wall time)\n", boards,
                    spent.cpu_ms / boards / spent.runs, spent.cpu_ms / spent.wall_ms);
    return torvex::bench::print_summary("production-gang-8-vs-1", t8 / t1, 2, "x", kTarget);
}
