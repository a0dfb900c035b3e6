// Building the stream of a chain of 60 zanKMR6320X devices (9.5 million fuses) from its working file:
// CPU time per build, target under 0.2 s. Beside it, the CPU time of playing that stream on the
// simulated board, with the number of clock edges it takes, as device clocks per second of CPU held
// against the simulated board's own target (at least 50 million a second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "bench/bench_summary.h"
#include "bench/stream/stream_bench_rig.h"
#include "stream/build_stream.h"

namespace {

using namespace torvex;

constexpr int kChips = 60;
bench::ChainBench* g_chain = nullptr;
bool g_ok = true;

void build_60x6320x(benchmark::State& state) {
    for (auto _ : state) {
        stream::BuildResult built = stream::build_stream(g_chain->file.path());
        if (built.result != result::kOk) {
            g_ok = false;
            state.SkipWithError("the stream did not build");
            return;
        }
        benchmark::DoNotOptimize(built.stream->stored_bits());
    }
}

double cpu_seconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

}  // namespace

int main(int argc, char** argv) {
    bench::ChainBench chain(std::vector<std::string>(kChips, "6320X"));
    g_chain = &chain;
    benchmark::RegisterBenchmark("build_60x6320x", build_60x6320x)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // One play of the stream, timed once: it programs 60 devices on the board.
    chain.op(EngineOp::stream_build, chain.file.path());
    chain.port->reset();
    const std::uint64_t edges_before = chain.board->clocks();
    const double start = cpu_seconds();
    const EngineResult played = chain.op(EngineOp::stream_run);
    const double play_s = cpu_seconds() - start;
    const std::uint64_t edges = chain.board->clocks() - edges_before;
    if (played == result::kOk)
        std::printf(
            "play of the 60 x zanKMR6320X stream: %.2f s CPU, %llu clock edges, %.1f ns CPU per edge, "
            "%.1f s on the board\n",
            play_s, static_cast<unsigned long long>(edges), 1e9 * play_s / static_cast<double>(edges),
            static_cast<double>(chain.board->virtual_time_us()) / 1e6);
    else
        std::printf("play of the 60 x zanKMR6320X stream failed with %d\n", played);

    constexpr bench::Target kPlayTarget{bench::Goal::at_least, 50};
    int status = played == result::kOk
                     ? bench::print_summary("stream-play-60x6320x", static_cast<double>(edges) * kChips / play_s / 1e6,
                                            1, "Mclock/s", kPlayTarget)
                     : bench::print_failure("stream-play-60x6320x", kPlayTarget);
    constexpr bench::Target kTarget{bench::Goal::below, 0.2};
    const auto* run = reporter.find("build_60x6320x");
    if (!g_ok || run == nullptr) return status | bench::print_failure("stream-build-60x6320x", kTarget);
    return status | bench::print_summary("stream-build-60x6320x", run->GetAdjustedCPUTime() / 1e3, 3, "s", kTarget);
}
