// The blank check has no gap: a weak fuse (right at the low read level, wrong at the high one, which only
// the blank check after the erase reads) in every data half-row of every device of several chains, whose
// devices have different row counts, fails the stream's play and the replay of its tester vectors. Parts
// the blank check never reads (zanTRV, zanWXS: the stream compares them at the low level only) are played
// too, and the table says so: their plays pass, since the part holds its map at the level compared.
#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <sstream>

#include "ate/generator.h"
#include "ate/replay.h"
#include "tests/stream/stream_rig.h"

namespace torvex::ate {
namespace {

using stream::test::RowSpec;
using stream::test::StreamRig;

struct MismatchSink final : MessageSink {
    void show_message(std::string_view shown) override {
        if (shown.starts_with("SDO = ")) mismatch = true;
    }
    bool mismatch = false;
};

struct Chain {
    const char* name;
    std::vector<std::string> models;  // device list names, position 1 first
};

// Eight devices drawn (seed 23, fixed) from parts of every family and of different row counts that an
// ISP chain takes (6320X mode has its own chain); the smaller parts keep the sweep's time within reason.
std::vector<std::string> random_chain() {
    const std::vector<std::string> pool = {"4210", "4210X", "4220", "4230", "5110", "5120", "26M08", "WXS07"};
    std::mt19937 gen(23);
    std::vector<std::string> chain;
    for (int k = 0; k < 8; ++k) chain.push_back(pool[gen() % pool.size()]);
    return chain;
}

const std::vector<Chain>& chains() {
    static const std::vector<Chain> all = {
        {"kmr4210_5110", {"4210", "5110"}},
        {"kmr5110_4210", {"5110", "4210"}},
        {"mode6320x", {"4220", "5110", "6320X"}},
        {"random_eight", random_chain()},
    };
    return all;
}

struct SweepCase {
    int chain;     // index into chains()
    int position;  // 1-based
};

std::vector<SweepCase> sweep_cases() {
    std::vector<SweepCase> out;
    for (int c = 0; c < static_cast<int>(chains().size()); ++c)
        for (int p = 1; p <= static_cast<int>(chains()[static_cast<std::size_t>(c)].models.size()); ++p)
            out.push_back({c, p});
    return out;
}

std::vector<int> rows_of(const std::vector<std::string>& models) {
    std::vector<int> rows;
    for (const std::string& m : models) rows.push_back(*stream::find_build_device(m));
    return rows;
}

// One fuse in each data row the device reads in one shift, the column varied from row to row. zanKMR: the
// even and the odd half of each address (the 6320X reads its whole row at once). zanTRV: rows 0-43 (row r,
// cell t is fuse 44t + r) and the architecture row. zanWXS: its 16 decoded rows.
// Under the address sanitizer (the second CI run, many times slower) every fourth row is swept; the
// default run sweeps them all.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kRowStride = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::size_t kRowStride = 4;
#else
constexpr std::size_t kRowStride = 1;
#endif
#else
constexpr std::size_t kRowStride = 1;
#endif

std::vector<std::uint32_t> fuse_in_each_row(const DeviceEntry& d) {
    std::vector<std::uint32_t> out;
    const auto column = [](std::uint32_t row, std::uint32_t width) { return (row * 37u + 5u) % width; };
    if (is_kmr_code(d.device_code)) {
        const std::uint32_t rows = is_6320x(d) ? d.rows : 2u * d.rows;
        for (std::uint32_t h = 0; h < rows; ++h) out.push_back(h * d.row_bits + column(h, d.row_bits));
    } else if (d.device_code == kTrvDeviceCode) {
        for (std::uint32_t r = 0; r < 44; ++r) out.push_back(44u * column(r, 132) + r);
        out.push_back(5808u + 7u);
    } else {
        for (std::uint32_t n = 0; n <= 10; ++n) out.push_back(11u * n + column(n, 11));
        for (std::uint32_t n = 11; n <= 12; ++n) out.push_back(121u + 16u * (n - 11) + column(n, 16));
        for (std::uint32_t k = 1; k <= 3; ++k) out.push_back(153u + 22u * (k - 1) + column(k, 22));
    }
    return out;
}

struct Tally {
    int failed = 0;
    int passed = 0;
};

class WeakFuseSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(WeakFuseSweep, EveryHalfRowFailsWhereThePathComparesTheHighLevel) {
    const Chain& chain = chains()[static_cast<std::size_t>(GetParam().chain)];
    const std::size_t at = static_cast<std::size_t>(GetParam().position - 1);
    const std::vector<int> rows = rows_of(chain.models);
    StreamRig rig(rows, false);
    std::vector<RowSpec> specs;
    std::uint64_t seed = 11;
    for (const std::string& m : chain.models) specs.push_back({m, "PV", seed++});
    ASSERT_EQ(rig.op(EngineOp::stream_build, rig.working_file(specs)), result::kOk) << rig.holder->problem;
    const stream::TurboStream stream = *rig.holder->stream();
    const std::string base = rig.dir.file("WEAK");
    // Split into many files, so that a replay can end at its first mismatch without reading the rest.
    VectorOptions options{.tester = Tester::zanpattern, .max_per_file = 20000};
    options.timestamp = "Tue Dec 22 10:00:00 2026";
    const VectorCounts counts = generate_vectors(stream, options, vector_file_naming(base, Tester::zanpattern));
    ASSERT_EQ(counts.result, result::kOk) << counts.problem;

    const DeviceEntry& device = device_row(rows[at]);
    const bool blank_checked = is_kmr_code(device.device_code);
    Tally run, replayed;
    const std::vector<std::uint32_t> fuses = fuse_in_each_row(device);
    for (std::size_t k = 0; k < fuses.size(); k += kRowStride) {
        const std::uint32_t fuse = fuses[k];
        sim::BoardDescription weak = torvex::test::board_of_rows(rows, false);
        weak.devices[at].weak_fuses = {fuse};
        const std::string where = std::string(chain.name) + " position " + std::to_string(at + 1) + " " +
                                  std::string(device.model_name) + " weak fuse " + std::to_string(fuse);
        {
            sim::SimulatedBoard board(weak);
            Engine engine(board, board);
            install_device_operations(engine);
            const auto holder = stream::install_stream_operations(engine);
            holder->hold(stream);
            engine.select_lpt_port(1);
            const EngineResult r = engine.run_operation(0, EngineOp::stream_run);
            if (blank_checked) {
                EXPECT_EQ(r, result::kVerifyFailed) << where;
                EXPECT_LT(holder->failing_step, stream.summary.blank_check_end)
                    << where << ": the blank check finds it";
            } else {
                EXPECT_EQ(r, result::kOk) << where << ": compared at the low level only, where it reads right";
            }
            ++(r == result::kOk ? run.passed : run.failed);
        }
        {
            sim::SimulatedBoard board(weak);
            Engine engine(board, board);
            engine.select_lpt_port(1);
            MismatchSink sink;
            engine.set_message_sink(&sink);
            const ReplayOutcome o = run_ate_replay(
                engine,
                {.base_name = base, .files = counts.files, .progress = {}, .stop = [&] { return sink.mismatch; }});
            EXPECT_EQ(o.successful, !blank_checked) << where;
            EXPECT_EQ(sink.mismatch, blank_checked) << where;
            ++(o.successful ? replayed.passed : replayed.failed);
        }
    }
    std::ostringstream table;
    table << "| " << chain.name << " | " << at + 1 << " " << device.model_name << " | " << fuses.size()
          << (blank_checked ? " half-rows" : " rows")
          << (kRowStride > 1 ? " (every " + std::to_string(kRowStride) + "th swept)" : std::string())
          << " | stream run: " << run.failed << " failed, " << run.passed
          << " passed | vectors replayed: " << replayed.failed << " failed, " << replayed.passed << " passed | "
          << (blank_checked ? "blank check reads the high level: 0 misses allowed"
                            : "low level only (no blank check for this family): passes expected")
          << " |\n";
    std::cout << table.str();
    RecordProperty("table_row", table.str());
}

INSTANTIATE_TEST_SUITE_P(Chains, WeakFuseSweep, ::testing::ValuesIn(sweep_cases()), [](const auto& info) {
    return std::string(chains()[static_cast<std::size_t>(info.param.chain)].name) + "_position" +
           std::to_string(info.param.position);
});

}  // namespace
}  // namespace torvex::ate
