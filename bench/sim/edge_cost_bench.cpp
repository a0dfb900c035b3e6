// CPU cost of one SCLK edge shifting data (with the port writes and the SDO read a bit costs) on a chain of
// 60 devices against a chain of one, in three settings: every ISP device shifting its data register (the
// registers in series), one ISP device shifting data behind and before 59 in flow-through, and an
// IEEE 1149.1 chain of 59 devices in BYPASS around one in data shift. The summary is the largest of the
// three ratios 60-device cost / one-device cost. Target: at most 1.5.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "sim/simulated_board.h"

namespace {

using namespace torvex;
using namespace torvex::sim;

constexpr int kBitsPerIteration = 4096;
constexpr std::uint8_t kDataShift = 0b00010, kFlowThru = 0b01110, kBypass = 0b11111;
constexpr const char* kIspModels[] = {"4210",  "5110",  "4240", "6320X", "26M08",
                                      "WXS07", "4230X", "5140", "7410",  "6310"};
constexpr const char* kJtagModels[] = {"4210", "5110", "4240", "6320X", "4230X", "5140", "7410", "6310"};

enum Setting { series, flow_through, bypass };
constexpr const char* kSettingNames[] = {"series", "flow-through", "bypass"};

class Cable {
public:
    explicit Cable(SimulatedBoard& board) : board_(board) {}
    void put(std::uint8_t v) { board_.write(0x378, v); }
    void clock(bool mode, bool sdi) {
        const std::uint8_t lines = static_cast<std::uint8_t>((mode ? 0x04 : 0) | (sdi ? 0x01 : 0));
        put(lines);
        put(static_cast<std::uint8_t>(lines | 2));
        put(lines);
    }
    // Opcodes for every device, the one at the SDO end first; MODE (TMS) high on the very last bit.
    void instructions(int devices, int target, std::uint8_t op, std::uint8_t others, bool mode_on_last) {
        for (int p = devices; p >= 1; --p)
            for (int b = 0; b < 5; ++b)
                clock(mode_on_last && p == 1 && b == 4, (((p == target ? op : others) >> b) & 1u) != 0);
    }

private:
    SimulatedBoard& board_;
};

// The chain with its devices shifting as the setting says, the middle device (or the only one) the target.
std::unique_ptr<SimulatedBoard> prepared_board(Setting setting, int devices) {
    BoardDescription description;
    description.operation = setting == bypass ? ChainOperation::jtag : ChainOperation::isp;
    for (int i = 0; i < devices; ++i) {
        const char* model =
            setting == bypass ? kJtagModels[i % std::size(kJtagModels)] : kIspModels[i % std::size(kIspModels)];
        description.devices.push_back(erased_device(*find_row_by_model(model)));
    }
    auto board = std::make_unique<SimulatedBoard>(description);
    Cable cable(*board);
    const int target = (devices + 1) / 2;
    if (setting == bypass) {
        for (bool tms : {true, true, true, true, true, false, true, true, false, false}) cable.clock(tms, false);
        cable.instructions(devices, target, kDataShift, kBypass, true);       // Exit1-IR
        for (bool tms : {true, true, false, false}) cable.clock(tms, false);  // Update-IR .. Shift-DR
    } else {
        for (int i = 0; i < 7; ++i) cable.clock(true, false);  // idle
        cable.clock(true, true);                               // shift
        cable.instructions(devices, target, kDataShift, setting == series ? kDataShift : kFlowThru, false);
        cable.clock(true, true);  // execute
    }
    cable.put(0x00);
    return board;
}

void shift_bits(benchmark::State& state, Setting setting, int devices) {
    auto board = prepared_board(setting, devices);
    std::uint32_t seed = 12345;
    std::uint64_t ones = 0;
    const std::uint64_t clocks_before = board->clocks();
    for (auto _ : state) {
        for (int i = 0; i < kBitsPerIteration; ++i) {
            seed = seed * 1103515245u + 12345u;
            const std::uint8_t bit = (seed >> 16) & 1u;
            ones += (board->read(0x379) >> 6) & 1u;
            board->write(0x378, bit);
            board->write(0x378, static_cast<std::uint8_t>(bit | 2));
            board->write(0x378, bit);
        }
    }
    benchmark::DoNotOptimize(ones);
    if (ones == 0) state.SkipWithError("no data came through the chain");
    if (board->clocks() - clocks_before != static_cast<std::uint64_t>(state.iterations()) * kBitsPerIteration)
        state.SkipWithError("the board did not count every edge");
    state.counters["edges"] = static_cast<double>(board->clocks() - clocks_before);
    state.SetItemsProcessed(state.iterations() * kBitsPerIteration);
}
std::string run_name(int setting, int devices) {
    return std::string("shift_bits/") + kSettingNames[setting] + "/" + std::to_string(devices);
}

double ns_per_edge(const benchmark::BenchmarkReporter::Run& run) {
    return run.GetAdjustedCPUTime() * 1e3 / kBitsPerIteration;  // time unit: microseconds per iteration
}

}  // namespace

int main(int argc, char** argv) {
    for (Setting setting : {series, flow_through, bypass})
        for (int devices : {1, 60})
            benchmark::RegisterBenchmark(run_name(setting, devices).c_str(), shift_bits, setting, devices)
                ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    constexpr bench::Target kTarget{bench::Goal::at_most, 1.5};
    double worst = 0;
    for (int setting : {series, flow_through, bypass}) {
        const auto* one = reporter.find(run_name(setting, 1));
        const auto* sixty = reporter.find(run_name(setting, 60));
        if (one == nullptr || sixty == nullptr) return bench::print_failure("sim-edge-cost-60-vs-1", kTarget);
        const double ratio = ns_per_edge(*sixty) / ns_per_edge(*one);
        std::printf("%s: %.1f ns per edge with 60 devices, %.1f ns with one: %.2f\n", kSettingNames[setting],
                    ns_per_edge(*sixty), ns_per_edge(*one), ratio);
        worst = std::max(worst, ratio);
    }
    return bench::print_summary("sim-edge-cost-60-vs-1", worst, 2, "x", kTarget);
}
