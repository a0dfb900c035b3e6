// Generating the vector files of a 60-device stream (every ISP family, twelve times over) in each tester
// format, held against writing the same number of bytes sequentially to the same disk in the same run:
// both write into one scratch folder and flush to disk before they count as done, one right after the
// other. The summary is the slowest format's median speed as a share of the sequential write's, target
// at least 0.5.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ate/generator.h"
#include "bench/bench_summary.h"
#include "bench/stream/stream_bench_rig.h"
#include "stream/build_stream.h"

namespace {

using namespace torvex;

constexpr int kDevices = 60;
constexpr std::array<const char*, 5> kFamilies = {"4210", "26M08", "WXS07", "5110", "4240"};
constexpr std::size_t kChunk = 1u << 20;

// A folder of the benchmark's own under the temporary directory, removed with what is in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ate-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create " + pattern);
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

struct Run {
    const stream::TurboStream* stream = nullptr;
    const ScratchFolder* folder = nullptr;
    bool ok = true;
};
Run g_run;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::uint64_t bytes_on_disk(const ate::OutputNaming& naming, int files) {
    std::uint64_t total = 0;
    for (int n = 0; n < files; ++n) total += std::filesystem::file_size(naming(n));
    return total;
}

// `bytes` in 1 MiB writes to a new file in the scratch folder, flushed to disk; false when that failed.
bool write_sequentially(std::uint64_t bytes) {
    const std::string path = g_run.folder->file("sequential.bin");
    static const std::vector<char> chunk(kChunk, '0');
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool written = fd >= 0;
    for (std::uint64_t done = 0; written && done < bytes;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, bytes - done));
        const ssize_t w = ::write(fd, chunk.data(), n);
        written = w > 0;
        done += written ? static_cast<std::uint64_t>(w) : 0;
    }
    written = written && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    std::filesystem::remove(path);
    return written;
}

// Each iteration generates the format's files (the time measured), then writes as many bytes
// sequentially right after, so that both meet the disk as it is at that moment; "share" is the
// generation's speed as a part of the sequential write's.
void generate(benchmark::State& state, ate::Tester tester) {
    const ate::OutputNaming naming = ate::vector_file_naming(g_run.folder->file("BOARD1"), tester);
    const ate::VectorOptions options{.tester = tester, .max_per_file = 0, .timestamp = "Tue Dec 22 10:00:00 2026"};
    double generation_s = 0, sequential_s = 0;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const ate::VectorCounts counts = ate::generate_vectors(*g_run.stream, options, naming);
        const double took = seconds_since(start);
        if (counts.result != result::kOk) {
            g_run.ok = false;
            state.SkipWithError(("generation failed: " + counts.problem).c_str());
            return;
        }
        state.SetIterationTime(took);
        bytes = bytes_on_disk(naming, counts.files);
        for (int n = 0; n < counts.files; ++n) std::filesystem::remove(naming(n));
        const auto sequential = std::chrono::steady_clock::now();
        if (!write_sequentially(bytes)) {
            g_run.ok = false;
            state.SkipWithError("the sequential write failed");
            return;
        }
        sequential_s += seconds_since(sequential);
        generation_s += took;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["sequential_ms"] = 1e3 * sequential_s / static_cast<double>(state.iterations());
    state.counters["share"] = sequential_s / generation_s;
}

constexpr std::array<ate::Tester, 6> kTesters = {ate::Tester::zanpattern, ate::Tester::hp3070,   ate::Tester::hp3065,
                                                 ate::Tester::genrad,     ate::Tester::tera1800, ate::Tester::teral200};

std::string name_of(ate::Tester tester) {
    return "generate/" + std::string(ate::tester_key(tester));
}

}  // namespace

int main(int argc, char** argv) {
    constexpr bench::Target kTarget{bench::Goal::at_least, 0.5};
    std::vector<std::string> models;
    for (int k = 0; k < kDevices; ++k) models.push_back(kFamilies[static_cast<std::size_t>(k) % kFamilies.size()]);
    bench::ChainBench chain(models);
    stream::BuildResult built = stream::build_stream(chain.file.path());
    if (built.result != result::kOk || !built.stream) {
        std::printf("the 60-device stream did not build: %d %s\n", built.result, built.problem.c_str());
        return bench::print_failure("ate-generate-60-devices", kTarget);
    }
    const ScratchFolder folder;
    g_run.stream = &*built.stream;
    g_run.folder = &folder;
    for (const ate::Tester tester : kTesters)
        benchmark::RegisterBenchmark(name_of(tester).c_str(), generate, tester)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(7)
            ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    double worst = 0;
    bool first = true;
    for (const ate::Tester tester : kTesters) {
        const auto* run = reporter.find(name_of(tester), "median");
        if (!g_run.ok || run == nullptr) return bench::print_failure("ate-generate-60-devices", kTarget);
        const double share = run->counters.at("share");
        if (first || share < worst) worst = share;
        first = false;
    }
    return bench::print_summary("ate-generate-60-devices-slowest-format", worst, 2, "x-sequential-write", kTarget);
}
