// The engine's own cost per port write: the signal primitives, state steps and instruction loads of a
// 60-device JTAG chain driven into a port that only counts its writes. Printed as a fraction of 1 us,
// the time one write to a real parallel port takes (target at most 0.02).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/bench_summary.h"
#include "engine/chain_driver.h"
#include "engine/instruction_layer.h"
#include "engine/signals.h"

namespace {

using namespace torvex;

// Every write is a store the compiler must keep, as a write to a real port is.
class CountingPort : public PortIo, public Clock {
public:
    std::uint8_t read(std::uint16_t) override { return 0; }
    void write(std::uint16_t, std::uint8_t value) override {
        writes = writes + 1;
        last = value;
    }
    std::uint32_t now_ms() override { return 0; }
    void wait_ms(std::uint32_t) override {}
    volatile std::uint64_t writes = 0;
    volatile std::uint8_t last = 0;
};

void primitives(benchmark::State& state) {
    CountingPort port;
    Signals s(port, port, 0x378, 0x379);
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i) {
            clock_0(s);
            clock_1(s);
            clock_pulse(s);
            clock_0_mode(s);
            clock_1_mode(s);
            clock_mode_pulse(s);
        }
        benchmark::ClobberMemory();
    }
    state.counters["writes"] = benchmark::Counter(static_cast<double>(port.writes), benchmark::Counter::kAvgIterations);
}

void chain_instructions(benchmark::State& state) {
    CountingPort port;
    EngineContext context;
    context.data_port = 0x378;
    context.status_port = 0x379;
    context.chain_length = kMaxChainLength;
    context.chain_map.fill(1);
    context.jtag_flag = 1;
    Trace trace;
    ChainDriver driver(port, port, context, trace);
    for (auto _ : state) {
        for (int position = 1; position <= kMaxChainLength; position += 7) {
            context.current_position = static_cast<std::int16_t>(position);
            context.tap_state = tap::kShiftIr;
            load_instruction(driver, Instruction::verify_even_low);
            move_to_next_state(driver);
            move_to_next_state(driver);
        }
        benchmark::ClobberMemory();
    }
    state.counters["writes"] = benchmark::Counter(static_cast<double>(port.writes), benchmark::Counter::kAvgIterations);
}

// CPU nanoseconds per iteration over writes per iteration; negative when the run counted no writes.
double ns_per_write(const benchmark::BenchmarkReporter::Run& run) {
    const auto writes = run.counters.find("writes");
    if (writes == run.counters.end() || writes->second.value <= 0) return -1;
    return run.GetAdjustedCPUTime() / writes->second.value;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("primitives", primitives)->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("chain_instructions", chain_instructions)->Unit(benchmark::kNanosecond);
    benchmark::Initialize(&argc, argv);
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    constexpr bench::Target kTarget{bench::Goal::at_most, 0.02};
    double worst = 0;
    for (const char* name : {"primitives", "chain_instructions"}) {
        const auto* run = reporter.find(name);
        const double ns = run ? ns_per_write(*run) : -1;
        if (ns < 0) return bench::print_failure("port-write-cost", kTarget);
        worst = std::max(worst, ns);
    }
    const double fraction = worst / 1000.0;  // of the 1 us a real port write takes
    return bench::print_summary("port-write-cost", fraction, 4, "us/us", kTarget);
}
