// quor's VCD import of dense dumps (channels changing at every one of the 32 768 samples, as quor's export
// writes them: 16 channels toggling, about 1.8 MB, and all 32, about 3.4 MB) through the file read the
// program uses, against the floor of reading the same file's bytes. The summary is the larger of the two
// ratios import / floor, each side its fastest of seven runs. Target: at most 5.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/bench_summary.h"
#include "bench/scratch_file.h"
#include "files/read_file.h"
#include "quor/model/vcd.h"

namespace {

using namespace torvex;

constexpr int kToggling[] = {16, 32};
// The machine may be shared: each side is its fastest of several runs, what it costs when not held up.
constexpr int kRepetitions = 7;

double fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

std::unique_ptr<bench::ScratchFile> g_files[2];

bool write_dense_dump(const std::string& path, int toggling) {
    quor::AnalyserState state;
    for (int s = 0; s < quor::kSampleCount; ++s)
        for (int c = 1; c <= toggling; ++c) state.samples.set_level(c, s, ((s + c) & 1) != 0);
    state.settings.clock_select = 2;
    std::ofstream out(path, std::ios::binary);
    return quor::write_vcd(out, state) && static_cast<bool>(out);
}

void read_floor(benchmark::State& state, int file) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto data = files::read_file_bytes(g_files[file]->path());
        if (!data) {
            state.SkipWithError("cannot read the dump");
            break;
        }
        bytes = data->size();
        benchmark::DoNotOptimize(data->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

void import_dump(benchmark::State& state, int file) {
    int signals = 0;
    for (auto _ : state) {
        const auto read = files::read_file(g_files[file]->path(), [&](std::istream& in) {
            const auto r = quor::read_vcd(in);
            if (r) signals = r->signals;
            return r.has_value();
        });
        if (!read || signals != quor::kChannelCount) {
            state.SkipWithError("the dump did not import");
            break;
        }
    }
}

std::string name(const char* what, int file) {
    return std::string(what) + "/" + std::to_string(kToggling[file]) + "-toggling";
}

}  // namespace

int main(int argc, char** argv) {
    constexpr bench::Target kTarget{bench::Goal::at_most, 5};
    for (int f = 0; f < 2; ++f) {
        g_files[f] = std::make_unique<bench::ScratchFile>("vcd-import-bench", ".vcd");
        if (!write_dense_dump(g_files[f]->path(), kToggling[f]))
            return bench::print_failure("quor-vcd-import", kTarget);
        for (auto* b : {benchmark::RegisterBenchmark(name("read_floor", f).c_str(), read_floor, f),
                        benchmark::RegisterBenchmark(name("import", f).c_str(), import_dump, f)})
            b->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->ComputeStatistics("min", fastest);
    }
    benchmark::Initialize(&argc, argv);
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    double worst = 0;
    for (int f = 0; f < 2; ++f) {
        const auto* floor = reporter.find(name("read_floor", f), "min");
        const auto* import = reporter.find(name("import", f), "min");
        if (floor == nullptr || import == nullptr) return bench::print_failure("quor-vcd-import", kTarget);
        const double ratio = import->GetAdjustedCPUTime() / floor->GetAdjustedCPUTime();
        std::printf("%d channels toggling, %.2f MB: import %.0f us, read floor %.0f us: %.2f\n", kToggling[f],
                    static_cast<double>(std::filesystem::file_size(g_files[f]->path())) / 1e6,
                    import->GetAdjustedCPUTime(), floor->GetAdjustedCPUTime(), ratio);
        worst = std::max(worst, ratio);
    }
    return bench::print_summary("quor-vcd-import", worst, 2, "x", kTarget);
}
