// A chain scan of 60 devices on the simulated board, real CPU time per scan (target under 5 ms). The
// board's waits are virtual, so the figure is the engine's and the board model's work alone.
#include <benchmark/benchmark.h>

#include <cstdio>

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

double g_ms_per_scan = -1;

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

class Collector : public benchmark::ConsoleReporter {
public:
    Collector() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred) g_ms_per_scan = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("scan_60_devices", scan_sixty)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    if (g_ms_per_scan < 0) {
        std::printf("bench scan-60-devices failed (target < 5)\n");
        return 1;
    }
    std::printf("bench scan-60-devices %.3f ms (target < 5)\n", g_ms_per_scan);
    return g_ms_per_scan < 5.0 ? 0 : 1;
}
