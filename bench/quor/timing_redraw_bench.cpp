// CPU time of one full timing-diagram redraw (32 used channels, 100 samples a screen, cursors on)
// against a 16.7 ms frame. Prints the fraction of a frame (target at most 0.1).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/bench_summary.h"
#include "dos/key_script.h"
#include "quor/app/screens.h"

namespace {

void redraw_timing_diagram(benchmark::State& state) {
    torvex::quor::gfx::Graphics graphics;
    torvex::dos::ScriptKeySource keys({});
    torvex::quor::Keyboard keyboard(keys, false);
    torvex::quor::NullAnalyserPort port;
    torvex::quor::Session s(graphics, keyboard, port);
    std::mt19937 gen(7);
    for (int k = 0; k < 4; ++k)
        for (auto& byte : s.state.samples.buffer(k)) byte = static_cast<std::uint8_t>(gen());
    s.state.settings.samples_per_screen = 100;
    s.state.settings.view_position = torvex::quor::kTriggerSample - 50;
    const torvex::quor::TimingCursors cursors{torvex::quor::kTriggerSample - 20, torvex::quor::kTriggerSample + 20,
                                              true};
    for (auto _ : state) {
        torvex::quor::draw_timing_diagram(s, cursors);
        benchmark::DoNotOptimize(graphics.framebuffer().pixel(300, 13));
        // Move on by one sample, as the arrow keys do, so that every pass draws a different screen.
        s.state.settings.view_position = torvex::quor::kTriggerSample - 50 + static_cast<int>(state.iterations() % 64);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("timing_diagram_redraw", redraw_timing_diagram)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    torvex::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    constexpr double kFrameSeconds = 1.0 / 60;  // 16.7 ms
    constexpr torvex::bench::Target kTarget{torvex::bench::Goal::at_most, 0.1};
    const auto* run = reporter.find("timing_diagram_redraw");
    if (run == nullptr) return torvex::bench::print_failure("quor-timing-redraw", kTarget);
    const double frames = run->GetAdjustedCPUTime() / 1e6 / kFrameSeconds;  // reported in microseconds
    return torvex::bench::print_summary("quor-timing-redraw", frames, 4, "frame", kTarget);
}
