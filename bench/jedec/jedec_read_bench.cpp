// The JEDEC reader on files as they come, each against the least any reader must do: read the same file
// and count its "0" and "1" characters. Generated files (a full fuse buffer in one L field of 80-digit
// lines, and the writer's own files for three families) are held to at most 2x that floor; files other
// tools wrote (../shared/fixtures/jedec-real: L fields of space-separated groups, short lines) to at most
// 3x. Each side is its fastest of several runs. The summary is the largest of the ratios, each divided by
// its own limit (target at most 1: every file within its limit); a line per file gives its ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "bench/scratch_file.h"
#include "catalog/device_table.h"
#include "jedec/fuse_buffer.h"
#include "jedec/fuse_layout.h"
#include "jedec/jedec_files.h"
#include "jedec/jedec_reader.h"
#include "jedec/jedec_writer.h"
#include "jedec/random_map.h"

namespace {

using namespace torvex;

constexpr int kRepetitions = 7;
constexpr double kGeneratedLimit = 2, kRealLimit = 3;

struct BenchFile {
    std::string name;
    std::string path;
    double limit;
    EngineResult fields;  // what read_jedec_file gives for it
};

std::vector<BenchFile> g_files;
std::vector<std::unique_ptr<bench::ScratchFile>> g_scratch;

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

std::string make_written_file(const char* model) {
    const DeviceEntry& device = device_row(*find_row_by_model(model));
    const FuseBuffer fuses = random_fuse_map(device, 3);
    std::ostringstream out;
    write_jedec_file(out, {.device = device, .fuses = fuses, .design_name = "bench.jed", .created = std::tm{}});
    return out.str();
}

void add_generated(const std::string& name, const std::string& text) {
    g_scratch.push_back(std::make_unique<bench::ScratchFile>("jedec-bench", ".jed"));
    std::ofstream(g_scratch.back()->path(), std::ios::binary) << text;
    g_files.push_back({name, g_scratch.back()->path(), kGeneratedLimit, result::kOk});
}

void read_jedec(benchmark::State& state, const BenchFile* file) {
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes;
        load_file_bytes(file->path, bytes);
        const JedecRead read = read_jedec_file(bytes);
        if (read.result != file->fields || !read.image.fuse_data_read) {
            state.SkipWithError("the file did not read");
            break;
        }
        benchmark::DoNotOptimize(read.image.computed_fuse_checksum);
    }
}

void count_digits(benchmark::State& state, const BenchFile* file) {
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes;
        load_file_bytes(file->path, bytes);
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

double fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

}  // namespace

int main(int argc, char** argv) {
    add_generated("generated/full-318088", make_full_file());
    for (const char* model : {"6320X", "26M08", "WXS07"})
        add_generated(std::string("written/") + model, make_written_file(model));
    // The real files: the one without a C field reads its fields but fails its checksum check.
    const std::filesystem::path real = std::filesystem::path(TORVEX_SHARED_DIR) / "fixtures" / "jedec-real";
    const struct {
        const char* file;
        EngineResult fields;
    } real_files[] = {{"atf1502as_prjbureau_template_noC.jed", result::kFileDeviceMismatch},
                      {"xc9572xl_RGBtoHDMI_bbc.jed", result::kOk}};
    for (const auto& r : real_files) {
        if (std::filesystem::exists(real / r.file))
            g_files.push_back({std::string("real/") + r.file, (real / r.file).string(), kRealLimit, r.fields});
        else
            std::printf("real file %s absent (no %s): not measured\n", r.file, real.string().c_str());
    }
    for (const BenchFile& f : g_files) {
        for (auto* b : {benchmark::RegisterBenchmark(("read_jedec_file/" + f.name).c_str(), read_jedec, &f),
                        benchmark::RegisterBenchmark(("read_and_count_digits/" + f.name).c_str(), count_digits, &f)})
            b->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->ComputeStatistics("min", fastest);
    }
    benchmark::Initialize(&argc, argv);
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    constexpr bench::Target kTarget{bench::Goal::at_most, 1};
    double worst = 0;
    for (const BenchFile& f : g_files) {
        const auto* reader = reporter.find("read_jedec_file/" + f.name, "min");
        const auto* floor = reporter.find("read_and_count_digits/" + f.name, "min");
        if (reader == nullptr || floor == nullptr)
            return bench::print_failure("jedec-read-worst-ratio-over-limit", kTarget);
        const double ratio = reader->GetAdjustedCPUTime() / floor->GetAdjustedCPUTime();
        std::printf("%s: %.2f x the read-and-count floor (at most %g)\n", f.name.c_str(), ratio, f.limit);
        worst = std::max(worst, ratio / f.limit);
    }
    return bench::print_summary("jedec-read-worst-ratio-over-limit", worst, 2, "x", kTarget);
}
