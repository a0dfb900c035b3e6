// Reading a full fuse buffer's JEDEC file (318,088 fuses) against the least any reader must do: read the
// same file and count its "0" and "1" characters. Prints the ratio of the two (target at most 3).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "bench/scratch_file.h"
#include "jedec/fuse_buffer.h"
#include "jedec/jedec_files.h"
#include "jedec/jedec_reader.h"

namespace {

using namespace torvex;

std::string g_path;

// A file as a writer lays it out: one L field, lines of 80 digits, the right C field.
std::string make_full_file() {
    std::mt19937 gen(1);
    std::string digits(kFuseCapacity, '0');
    for (char& c : digits) c = (gen() & 1) ? '1' : '0';
    std::uint32_t sum = 0;
    for (std::size_t n = 0; n < digits.size(); ++n)
        if (digits[n] == '1') sum += 1u << (n % 8);
    std::string text = "\x02\r\nDESIGN NAME:   full.jed\r\n*\r\nQF318088*\r\nG0*\r\nF0*\r\nL00000\r\n";
    for (std::size_t at = 0; at < digits.size(); at += 80) text += digits.substr(at, 80) + "\r\n";
    char tail[32];
    std::snprintf(tail, sizeof tail,
                  "*\r\nC%04X*\r\n\x03"
                  "0000\r\n",
                  sum & 0xFFFF);
    return text + tail;
}

void read_jedec(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes;
        load_file_bytes(g_path, bytes);
        const JedecRead read = read_jedec_file(bytes);
        if (read.result != result::kOk || read.image.defined_count != kFuseCapacity) {
            state.SkipWithError("the file did not read back");
            break;
        }
        benchmark::DoNotOptimize(read.image.computed_fuse_checksum);
    }
}

void count_digits(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes;
        load_file_bytes(g_path, bytes);
        // Eight bytes at a time: "0" and "1" are the bytes whose value with bit 0 cleared is 0x30.
        constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL, kOnes = 0x0101010101010101ULL;
        std::size_t digits = 0, i = 0;
        for (; i + 8 <= bytes.size(); i += 8) {
            std::uint64_t w;
            std::memcpy(&w, bytes.data() + i, 8);
            const std::uint64_t x = (w & ~kOnes) ^ (kOnes * 0x30);
            const std::uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);
            digits += ((zero >> 7) * kOnes) >> 56;
        }
        for (; i < bytes.size(); ++i) digits += (bytes[i] & 0xFEu) == 0x30u;
        benchmark::DoNotOptimize(digits);
    }
}

// The file read alone, shown beside the two for scale.
void read_file_only(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes;
        load_file_bytes(g_path, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bench::ScratchFile file("jedec-bench", ".jed");
    g_path = file.path();
    std::ofstream(g_path, std::ios::binary) << make_full_file();
    benchmark::RegisterBenchmark("read_jedec_file", read_jedec)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("read_and_count_digits", count_digits)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("read_file_only", read_file_only)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    constexpr bench::Target kTarget{bench::Goal::at_most, 3};
    const auto* reader = reporter.find("read_jedec_file");
    const auto* counter = reporter.find("read_and_count_digits");
    if (reader == nullptr || counter == nullptr) return bench::print_failure("jedec-read-vs-count-digits", kTarget);
    const double ratio = reader->GetAdjustedCPUTime() / counter->GetAdjustedCPUTime();
    return bench::print_summary("jedec-read-vs-count-digits", ratio, 2, "x", kTarget);
}
