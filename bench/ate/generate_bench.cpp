// Generating the vector files of a 60-device stream (every ISP family, twelve times over) in each tester
// format, held against writing the same bytes sequentially in 1 MiB blocks to a new file in the same
// scratch folder and flushing it to disk (what `dd conv=fsync` does). Both count as done once on disk.
// The run is made of rounds; each round generates every format once, each followed (or, every other
// round, preceded) by its sequential write, so that whatever else loads the machine moves both sides of
// a ratio. A format's figure is the median over the rounds of the sequential write's time over the
// generation's (its speed as a share of the sequential write's), target at least 0.7 for every format.
// `--formats=genrad,hp3065` measures only those (to profile one); other arguments are left alone.
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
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
constexpr int kRounds = 9;

// The testers as the code names them (ate::Tester).
struct Format {
    ate::Tester tester;
    const char* name;
};
constexpr std::array<Format, 6> kFormats = {{{ate::Tester::zanpattern, "zanpattern"},
                                             {ate::Tester::hp3070, "hp3070"},
                                             {ate::Tester::hp3065, "hp3065"},
                                             {ate::Tester::genrad, "genrad"},
                                             {ate::Tester::tera1800, "tera1800"},
                                             {ate::Tester::teral200, "teral200"}}};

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

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One format's generation: its seconds and the bytes it left on disk (the files then removed, untimed).
struct Generation {
    double seconds = 0;
    double thread_seconds = 0;  // processor time of the generating thread (the writer thread not counted)
    std::uint64_t bytes = 0;
};

double thread_seconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

std::optional<Generation> generate(const stream::TurboStream& stream, const ScratchFolder& folder, ate::Tester tester) {
    const ate::OutputNaming naming = ate::vector_file_naming(folder.file("BOARD1"), tester);
    const ate::VectorOptions options{.tester = tester, .max_per_file = 0, .timestamp = "Tue Dec 22 10:00:00 2026"};
    const double cpu = thread_seconds();
    const auto start = Clock::now();
    const ate::VectorCounts counts = ate::generate_vectors(stream, options, naming);
    Generation g{.seconds = seconds_since(start), .thread_seconds = thread_seconds() - cpu};
    if (counts.result != result::kOk) {
        std::printf("generation failed: %d %s\n", counts.result, counts.problem.c_str());
        return std::nullopt;
    }
    for (int n = 0; n < counts.files; ++n) {
        g.bytes += std::filesystem::file_size(naming(n));
        std::filesystem::remove(naming(n));
    }
    return g;
}

// Seconds to write `bytes` in 1 MiB writes to a new file in the folder and flush it (the file then
// removed, untimed); nullopt when that failed.
std::optional<double> write_sequentially(const ScratchFolder& folder, std::uint64_t bytes) {
    const std::string path = folder.file("sequential.bin");
    static const std::vector<char> chunk(kChunk, '0');
    const auto start = Clock::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool written = fd >= 0;
    for (std::uint64_t done = 0; written && done < bytes;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, bytes - done));
        const ssize_t w = ::write(fd, chunk.data(), n);
        written = w > 0;
        done += written ? static_cast<std::uint64_t>(w) : 0;
    }
    written = written && ::fsync(fd) == 0;
    if (fd >= 0) written = ::close(fd) == 0 && written;
    const double took = seconds_since(start);
    std::filesystem::remove(path);
    if (!written) return std::nullopt;
    return took;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string line_name(const Format& format) {
    return std::string("ate-generate-") + format.name + "-vs-sequential-write";
}

int print_all_failed(bench::Target target) {
    for (const Format& format : kFormats) bench::print_failure(line_name(format).c_str(), target);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    constexpr bench::Target kTarget{bench::Goal::at_least, 0.7};
    std::string only;
    for (int k = 1; k < argc; ++k)
        if (std::string_view(argv[k]).starts_with("--formats=")) only = "," + std::string(argv[k] + 10) + ",";
    const auto measured = [&only](const Format& format) {
        return only.empty() || only.find(std::string(",") + format.name + ",") != std::string::npos;
    };
    std::vector<std::string> models;
    for (int k = 0; k < kDevices; ++k) models.push_back(kFamilies[static_cast<std::size_t>(k) % kFamilies.size()]);
    bench::ChainBench chain(models);
    const stream::BuildResult built = stream::build_stream(chain.file.path());
    if (built.result != result::kOk || !built.stream) {
        std::printf("the 60-device stream did not build: %d %s\n", built.result, built.problem.c_str());
        return print_all_failed(kTarget);
    }
    const ScratchFolder folder;
    std::array<std::vector<double>, kFormats.size()> shares, generation_ms, thread_ms, sequential_ms;
    std::array<std::uint64_t, kFormats.size()> bytes{};
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t f = 0; f < kFormats.size(); ++f) {
            if (!measured(kFormats[f])) continue;
            // The first round also finds the byte count; from then on the sequential write goes first
            // every other round.
            const bool sequential_first = round % 2 == 1;
            std::optional<double> sequential = sequential_first ? write_sequentially(folder, bytes[f]) : 0.0;
            const std::optional<Generation> generated = generate(*built.stream, folder, kFormats[f].tester);
            if (!generated || (round > 0 && generated->bytes != bytes[f])) return print_all_failed(kTarget);
            bytes[f] = generated->bytes;
            if (!sequential_first) sequential = write_sequentially(folder, bytes[f]);
            if (!sequential) {
                std::printf("the sequential write failed\n");
                return print_all_failed(kTarget);
            }
            shares[f].push_back(*sequential / generated->seconds);
            generation_ms[f].push_back(1e3 * generated->seconds);
            thread_ms[f].push_back(1e3 * generated->thread_seconds);
            sequential_ms[f].push_back(1e3 * *sequential);
        }
    }
    std::printf("%-11s %9s %15s %13s %15s %7s (medians of %d interleaved rounds; cpu: the generating thread's)\n",
                "format", "MB", "generation ms", "cpu ms", "sequential ms", "share", kRounds);
    for (std::size_t f = 0; f < kFormats.size(); ++f)
        if (measured(kFormats[f]))
            std::printf("%-11s %9.2f %15.1f %13.1f %15.1f %7.3f\n", kFormats[f].name,
                        static_cast<double>(bytes[f]) / 1e6, median(generation_ms[f]), median(thread_ms[f]),
                        median(sequential_ms[f]), median(shares[f]));
    int status = 0;
    for (std::size_t f = 0; f < kFormats.size(); ++f)
        if (measured(kFormats[f]))
            status |= bench::print_summary(line_name(kFormats[f]).c_str(), median(shares[f]), 2, "x-sequential-write",
                                           kTarget);
    return status;
}
