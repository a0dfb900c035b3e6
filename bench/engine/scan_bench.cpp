// A chain scan of 60 devices on the simulated board, real CPU time per scan (target under 5 ms). The
// board's waits are virtual, so the figure is the engine's and the board model's work alone.
#include <benchmark/benchmark.h>

#include "bench/bench_summary.h"
#include "engine/engine.h"
#include "sim/simulated_board.h"

namespace {

using namespace torvex;

sim::BoardDescription sixty_devices() {
    sim::BoardDescription board;
    const int rows[] = {1, 3, 12, 17, 18, 25};  // the three families, one-piece rows among them
    for (int i = 0; i < kMaxChainLength; ++i) board.devices.push_back(sim::erased_device(rows[i % 6]));
    return board;
}

void scan_sixty(benchmark::State& state) {
    sim::SimulatedBoard board(sixty_devices());
    Engine engine(board, board);
    engine.select_lpt_port(1);
    for (auto _ : state) {
        if (engine.get_daisychain_elements() != 0 || engine.context().chain_length != kMaxChainLength) {
            state.SkipWithError("the scan did not find 60 devices");
            break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("scan_60_devices", scan_sixty)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    constexpr bench::Target kTarget{bench::Goal::below, 5};
    const auto* run = reporter.find("scan_60_devices");
    if (run == nullptr) return bench::print_failure("scan-60-devices", kTarget);
    return bench::print_summary("scan-60-devices", run->GetAdjustedCPUTime(), 3, "ms", kTarget);
}
