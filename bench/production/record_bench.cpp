// What the production database costs one recorded run: the start (a serial reserved) and the end (the
// outcome, four rows, the serial marked) as two committed transactions on a file in the temporary folder,
// target under 5 ms; printed beside the time of the run itself (a zanKMR6320X programmed and verified on a
// simulated board, torvex-cli run --no-record).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/bench_summary.h"
#include "bench/production/production_line.h"
#include "production/production_database.h"

namespace {

using namespace torvex;

// Points at the line that main owns; set before the benchmarks run, since they receive nothing but
// their State.
bench::ProductionLine* g_line = nullptr;
// Cleared by either benchmark on its first failure; main then reports a failure instead of a time.
bool g_ok = true;

// The database is opened, and the serial request and outcome rows built, ahead of the loop, so
// their cost stays out of the time per run. Iterations share one database file, which therefore
// grows as they go.
void record_run(benchmark::State& state) {
    auto db = production::ProductionDatabase::open(g_line->db());
    if (!db) {
        g_ok = false;
        state.SkipWithError("no database");
        return;
    }
    const production::SerialRequest serial{
        .lot = {.setup_path = g_line->setup(), .files_sha256 = "f", .start = 1000, .digits = 40}};
    production::RunOutcome outcome{.pass = true, .code = 0, .board_ms = 1200};
    // Positions count from 1; the four rows match the four parts the line's setup programs on a
    // board.
    for (int k = 1; k <= 4; ++k)
        outcome.rows.push_back({.position = k,
                                .device = "6320X",
                                .operation = "Program & Verify",
                                .file = "line.jed",
                                .file_sha256 = std::string(64, 'a'),
                                .status = "PASS",
                                .code = 0});
    for (auto _ : state) {
        // Built anew each time for a fresh start time, so filling these strings is part of the
        // measured time.
        const production::RunStart start{.command = "run",
                                         .started = production::utc_now(),
                                         .host = "bench",
                                         .operator_name = "bench",
                                         .port = "sim:b0.board",
                                         .version = "bench",
                                         .setup_path = g_line->setup(),
                                         .setup_sha256 = std::string(64, 'b')};
        auto started = (*db)->start_run(start, serial);
        outcome.ended = production::utc_now();
        // The order matters: end_run needs the run that start_run returned, and the short circuit
        // keeps a failed start from being dereferenced.
        if (!started || !(*db)->end_run(*started, outcome)) {
            g_ok = false;
            state.SkipWithError("a record could not be written");
            break;
        }
    }
}

// Goes through the whole command line with recording off, so the database adds nothing to this
// time.
void unrecorded_run(benchmark::State& state) {
    for (auto _ : state) {
        if (g_line->cli({"run", g_line->setup(), "--port", g_line->ports()[0], "--no-record", "--quiet"}) != 0) {
            g_ok = false;
            state.SkipWithError("the run did not pass");
            break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // On the temporary folder, not in memory as for the gang benchmark: what a commit waits for on
    // the disk belongs in this figure.
    bench::ProductionLine line(1, argv[0], std::filesystem::temp_directory_path());
    g_line = &line;
    // Wall time, because waiting for a disk uses no CPU time. The result is a mean: 200 iterations
    // in 600 ms would give 3.00 ms, under the target of 5.
    benchmark::RegisterBenchmark("record_run", record_run)
        ->Iterations(200)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("unrecorded_run", unrecorded_run)
        ->Iterations(3)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    constexpr bench::Target kTarget{bench::Goal::below, 5};
    const auto* record = reporter.find("record_run");
    const auto* run = reporter.find("unrecorded_run");
    if (!g_ok || !record || !run) return bench::print_failure("production-db-per-run", kTarget);
    std::printf("the database: %.2f ms per recorded run; the run itself: %.1f ms (wall, simulated board)\n",
                record->GetAdjustedRealTime(), run->GetAdjustedRealTime());
    // The recording time alone is held to the target; the run's own time is printed for scale.
    return bench::print_summary("production-db-per-run", record->GetAdjustedRealTime(), 2, "ms", kTarget);
}
