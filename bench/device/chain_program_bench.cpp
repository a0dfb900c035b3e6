// Program and verify of 60 zanKMR6320X parts on one simulated ISP chain, one device at a time through
// dl_win_down as torvex-cli runs it (the other 59 in flow-through while one is worked on): CPU time of the
// whole run, with the SCLK edges the board saw. Target: under 6 s of CPU.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>

#include "bench/bench_summary.h"
#include "bench/scratch_file.h"
#include "engine/device/device_operations.h"
#include "engine/engine.h"
#include "jedec/fuse_layout.h"
#include "jedec/jedec_writer.h"
#include "jedec/random_map.h"
#include "sim/simulated_board.h"

namespace {

using namespace torvex;

constexpr int kRow6320x = 25;
constexpr int kDevices = 60;

struct Outcome {
    std::uint64_t edges = 0;
    bool ok = false;
};
Outcome g_outcome;
std::string g_file;

void program_and_verify_chain(benchmark::State& state) {
    sim::BoardDescription description;
    for (int i = 0; i < kDevices; ++i) description.devices.push_back(sim::erased_device(kRow6320x));
    sim::SimulatedBoard board(description);
    Engine engine(board, board);
    install_device_operations(engine);
    engine.select_lpt_port(1);
    const EngineContext& c = engine.context();
    for (auto _ : state) {
        const std::uint64_t start = board.clocks();
        g_outcome.ok = engine.get_daisychain_elements() == result::kOk;
        for (int p = 1; p <= kDevices && g_outcome.ok; ++p)
            g_outcome.ok = engine.dl_win_down(c.status_port, c.data_port, static_cast<std::int16_t>(p),
                                              static_cast<int>(EngineOp::program_and_verify), g_file) == result::kOk;
        if (!g_outcome.ok) {
            state.SkipWithError("program and verify did not pass");
            break;
        }
        g_outcome.edges = board.clocks() - start;
    }
    // Every part holds the file now: an erased part would have failed its verify above.
}

}  // namespace

int main(int argc, char** argv) {
    const DeviceEntry& device = device_row(kRow6320x);
    const bench::ScratchFile file("chain-program-bench", ".jed");
    g_file = file.path();
    {
        FuseBuffer fuses = random_fuse_map(device, 7);
        std::ofstream out(g_file, std::ios::binary);
        write_jedec_file(out, {.device = device, .fuses = fuses, .design_name = "bench.jed", .created = std::tm{}});
    }
    benchmark::RegisterBenchmark("program_and_verify_60x6320x", program_and_verify_chain)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    constexpr bench::Target kTarget{bench::Goal::below, 6};
    const auto* run = reporter.find("program_and_verify_60x6320x");
    if (!g_outcome.ok || run == nullptr) return bench::print_failure("device-program-verify-60x6320x", kTarget);
    const double cpu_s = run->GetAdjustedCPUTime();
    std::printf("%llu SCLK edges, %.1f ns of CPU per edge\n", static_cast<unsigned long long>(g_outcome.edges),
                cpu_s * 1e9 / static_cast<double>(g_outcome.edges));
    return bench::print_summary("device-program-verify-60x6320x", cpu_s, 2, "s", kTarget);
}
