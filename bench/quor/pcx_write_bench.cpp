// Writing a full-screen PCX picture to a file, CPU time against one 60 Hz frame (16.7 ms).
// Prints the fraction of a frame one picture costs (target at most 0.3).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "bench/bench_summary.h"
#include "bench/scratch_file.h"
#include "quor/gfx/graphics.h"
#include "quor/gfx/pcx_writer.h"

namespace {

using namespace torvex::quor::gfx;

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr torvex::bench::Target kTarget{torvex::bench::Goal::at_most, 0.3};  // of a frame

std::string g_path;

// A busy screen: waveforms of 32 channels at 5 pixels a sample, sample numbers, a status line, and a
// band of noise that defeats the run-length encoding.
void draw_busy_screen(Graphics& g) {
    std::mt19937 random(3);
    for (int c = 1; c <= 32; ++c) {
        int level = 0;
        g.moveto(130, 13 * c);
        for (int i = 1; i <= 100; ++i) {
            const int next = static_cast<int>(random() & 1);
            g.setcolor(level ? kLightRed : kLightGray);
            g.lineto(130 + 5 * i, 13 * c - 10 * level);
            g.putpixel(g.getx(), g.gety(), kWhite);
            if (next != level) {
                g.setcolor(kLightRed);
                g.lineto(130 + 5 * i, 13 * c - 10 * next);
            }
            level = next;
        }
    }
    g.setcolor(kWhite);
    g.settextstyle(Font::kDefault, TextDirection::kVertical, 1);
    for (int i = 1; i <= 50; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%6d", i - 25);
        g.outtextxy(130 + 10 * i, 420, number);
    }
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 126; ++x) g.putpixel(x, y, static_cast<int>(random() & 15));
}

void write_picture(benchmark::State& state) {
    Graphics g;
    draw_busy_screen(g);
    for (auto _ : state) {
        std::ofstream out(g_path, std::ios::binary | std::ios::trunc);
        if (!write_pcx(g.framebuffer(), g.palette(), out)) {
            state.SkipWithError("the picture could not be written");
            break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const torvex::bench::ScratchFile file("quor-pcx-bench", ".pcx");
    g_path = file.path();
    benchmark::RegisterBenchmark("write_full_screen_pcx", write_picture)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    torvex::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto* run = reporter.find("write_full_screen_pcx");
    if (run == nullptr) return torvex::bench::print_failure("quor-pcx-write", kTarget);
    const double frames = run->GetAdjustedCPUTime() / 1e6 / kFrameSeconds;  // reported in microseconds
    return torvex::bench::print_summary("quor-pcx-write", frames, 4, "frames", kTarget);
}
