// Simulated device-clocks per second on a 60-device ISP chain shifting data (a device-clock is one clock
// seen by one device): every device holds its data register in execute and the cable shifts bits through
// all of them with the three or four port writes a data bit costs. Target: at least 50 million per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "sim/simulated_board.h"

namespace {

using namespace torvex;
using namespace torvex::sim;

constexpr int kDevices = 60;
constexpr int kBitsPerIteration = 4096;

std::unique_ptr<SimulatedBoard> chain_in_data_shift() {
    const char* models[] = {"4210", "5110", "4240", "6320X", "26M08", "WXS07", "4230X", "5140", "7410", "6310"};
    BoardDescription board;
    for (int i = 0; i < kDevices; ++i) board.devices.push_back(erased_device(*find_row_by_model(models[i % 10])));
    auto sim = std::make_unique<SimulatedBoard>(board);
    auto put = [&](std::uint8_t v) { sim->write(0x378, v); };
    auto clock = [&](std::uint8_t lines) {
        put(lines);
        put(static_cast<std::uint8_t>(lines | 2));
        put(lines);
    };
    for (int i = 0; i < 7; ++i) clock(0x04);  // idle
    clock(0x05);                              // shift
    for (int d = 0; d < kDevices; ++d)        // "data register shift" (00010) into every device
        for (int b = 0; b < 5; ++b) clock(b == 1 ? 0x01 : 0x00);
    clock(0x05);  // execute
    put(0x00);
    return sim;
}

void shift_data(benchmark::State& state) {
    auto board = chain_in_data_shift();
    std::uint32_t seed = 12345;
    std::uint64_t ones = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBitsPerIteration; ++i) {
            seed = seed * 1103515245u + 12345u;
            const bool bit = (seed >> 16) & 1u;
            ones += (board->read(0x379) >> 6) & 1u;  // read SDO, then clock the next bit in
            if (bit) {
                board->write(0x378, 0x01);
                board->write(0x378, 0x03);
                board->write(0x378, 0x01);
                board->write(0x378, 0x00);
            } else {
                board->write(0x378, 0x00);
                board->write(0x378, 0x02);
                board->write(0x378, 0x00);
            }
        }
    }
    benchmark::DoNotOptimize(ones);
    if (ones == 0) state.SkipWithError("no data came through the chain");
    state.counters["device_clocks_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kBitsPerIteration * kDevices, benchmark::Counter::kIsRate);
}
BENCHMARK(shift_data)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    constexpr bench::Target kTarget{bench::Goal::at_least, 50};  // million device-clocks a second
    const auto* run = reporter.find("shift_data");
    if (run == nullptr || !run->counters.contains("device_clocks_per_s"))
        return bench::print_failure("sim-device-clocks", kTarget);
    return bench::print_summary("sim-device-clocks", run->counters.at("device_clocks_per_s").value / 1e6, 1, "Mclock/s",
                                kTarget);
}
