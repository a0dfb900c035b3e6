// Program and verify of a zanKMR6320X (158,720 fuses) on the simulated board through dl_win_down, as
// torvex-cli runs it: real CPU time per run (target under 50 ms), and the virtual time the board saw,
// which is what the same work takes on a real cable, next to the sum of the program and erase pulses.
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

// Passes every wait on to the board and keeps how long each pulse-sized wait was asked for.
class PulseClock final : public Clock {
public:
    PulseClock(Clock& inner, const DeviceEntry& device) : inner_(inner), device_(device) {}
    std::uint32_t now_ms() override { return inner_.now_ms(); }
    void wait_ms(std::uint32_t ms) override {
        if (ms == device_.program_pulse_ms || ms == device_.erase_pulse_ms) pulse_ms_ += ms;
        inner_.wait_ms(ms);
    }
    std::uint64_t pulse_ms() const { return pulse_ms_; }
    void reset() { pulse_ms_ = 0; }

private:
    Clock& inner_;
    const DeviceEntry& device_;
    std::uint64_t pulse_ms_ = 0;
};

struct Outcome {
    double virtual_s = 0;
    double pulses_s = 0;
    bool ok = true;
};
Outcome g_outcome;
std::string g_file;

void program_and_verify_6320x(benchmark::State& state) {
    const DeviceEntry& device = device_row(kRow6320x);
    sim::BoardDescription description;
    description.devices.push_back(sim::erased_device(kRow6320x));
    sim::SimulatedBoard board(description);
    PulseClock clock(board, device);
    Engine engine(board, clock);
    install_device_operations(engine);
    engine.select_lpt_port(1);
    const EngineContext& c = engine.context();
    for (auto _ : state) {
        clock.reset();
        const std::uint64_t start_us = board.virtual_time_us();
        const EngineResult scan = engine.get_daisychain_elements();
        const EngineResult r =
            engine.dl_win_down(c.status_port, c.data_port, 1, static_cast<int>(EngineOp::program_and_verify), g_file);
        if (scan != result::kOk || r != result::kOk) {
            g_outcome.ok = false;
            state.SkipWithError("program and verify did not pass");
            break;
        }
        g_outcome.virtual_s = static_cast<double>(board.virtual_time_us() - start_us) / 1e6;
        g_outcome.pulses_s = static_cast<double>(clock.pulse_ms()) / 1e3;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const DeviceEntry& device = device_row(kRow6320x);
    const bench::ScratchFile file("device-bench", ".jed");
    g_file = file.path();
    {
        FuseBuffer fuses = random_fuse_map(device, 1);
        for (std::uint32_t j = 0; j < device.ues_bits; ++j) fuses.set(ues_first_fuse(device) + j, j % 3 != 0);
        std::ofstream out(g_file, std::ios::binary);
        write_jedec_file(out, {.device = device, .fuses = fuses, .design_name = "bench.jed", .created = std::tm{}});
    }
    benchmark::RegisterBenchmark("program_and_verify_6320x", program_and_verify_6320x)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    constexpr bench::Target kTarget{bench::Goal::below, 50};
    const auto* run = reporter.find("program_and_verify_6320x");
    if (!g_outcome.ok || run == nullptr) return bench::print_failure("device-program-verify-6320x", kTarget);
    std::printf("virtual time on the board %.3f s; program and erase pulses %.3f s (%.1f%% of it)\n",
                g_outcome.virtual_s, g_outcome.pulses_s, 100.0 * g_outcome.pulses_s / g_outcome.virtual_s);
    return bench::print_summary("device-program-verify-6320x", run->GetAdjustedCPUTime(), 2, "ms", kTarget);
}
