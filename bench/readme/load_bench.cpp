// Loading a 15000-line, 4 MB text and drawing it once, against reading the same file into memory.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_summary.h"
#include "bench/scratch_file.h"
#include "readme/line_loader.h"
#include "readme/screen/text_screen.h"
#include "readme/view.h"

namespace {

namespace fs = std::filesystem;

constexpr torvex::bench::Target kTarget{torvex::bench::Goal::at_most, 3.0};

std::string g_text_path;

// 15000 lines averaging 266 characters (many beyond the 255 that are kept), CR LF ends: about 4 MB.
void write_text_file(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    std::string line;
    for (int i = 0; i < 15000; ++i) {
        line.assign(static_cast<std::size_t>(200 + (i * 37) % 133), static_cast<char>('a' + i % 26));
        line += "\r\n";
        out << line;
    }
}

void read_file(benchmark::State& state) {
    for (auto _ : state) {
        // The plainest whole-file read: one buffer of the file's size, one read.
        std::ifstream in(g_text_path, std::ios::binary);
        std::string bytes(static_cast<std::size_t>(fs::file_size(g_text_path)), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
        if (static_cast<std::size_t>(in.gcount()) != bytes.size()) state.SkipWithError("short read");
    }
}

void load_and_redraw(benchmark::State& state) {
    torvex::readme::TextScreen screen;
    for (auto _ : state) {
        std::ifstream in(g_text_path, std::ios::binary);
        torvex::readme::LoadedText text = torvex::readme::load_lines(in);
        torvex::readme::draw_frame(screen);
        torvex::readme::draw_view(screen, text.lines, torvex::readme::ViewState{});
        benchmark::DoNotOptimize(screen.cells().data());
        if (text.lines.size() != 15000) state.SkipWithError("the file did not load 15000 lines");
    }
}

// The median over the repetitions of a benchmark's time per iteration (the machine is shared, so one
// slow repetition must not decide the ratio).
double median_seconds(const benchmark::BenchmarkReporter::Run& run) {
    return run.real_accumulated_time / static_cast<double>(run.iterations);
}

}  // namespace

int main(int argc, char** argv) {
    const torvex::bench::ScratchFile file("readme_bench", ".doc");
    g_text_path = file.path();
    write_text_file(g_text_path);
    for (auto* bench : {benchmark::RegisterBenchmark("read_file", read_file),
                        benchmark::RegisterBenchmark("load_and_redraw", load_and_redraw)}) {
        bench->MinTime(0.2)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    torvex::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto* read = reporter.find("read_file", "median");
    const auto* load = reporter.find("load_and_redraw", "median");
    if (read == nullptr || load == nullptr) return torvex::bench::print_failure("readme-load-redraw", kTarget);
    const double ratio = median_seconds(*load) / median_seconds(*read);
    return torvex::bench::print_summary("readme-load-redraw", ratio, 2, "x-read", kTarget);
}
