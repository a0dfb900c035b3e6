// Programming over the FT232H with a round trip modelled in the board's time: 8 x zanKMR4210 in a JTAG
// chain behind the simulated FT232H, each answer (a USB write and the read of its answer) costing the
// board 250 us, and 1 ms. Measured in the board's time: the stream's Run, and Program & Verify one device
// at a time. The floor is the wire's own time (the engine's TCK cycles at the simulated chip's period,
// the pulses it waits) plus the round trips its transfers need at the least: one per wait (the barrier
// that starts a pulse from its edge) and, for the SDO bits read, one per receive FIFO of them packed
// eight to a byte. Target: at most 1.5 times the floor. Beside it, the round trips per clocked data bit
// (target at most 1/64).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "bench/port/cable_board_time.h"
#include "bench/scratch_file.h"
#include "engine/device/device_operations.h"
#include "engine/engine.h"
#include "jedec/jedec_writer.h"
#include "jedec/random_map.h"
#include "port/ftdi_cable.h"
#include "sim/ftdi/simulated_ft232h.h"
#include "sim/simulated_board.h"
#include "stream/stream_operations.h"

namespace {

using namespace torvex;

constexpr int kChainLength = 8;

sim::BoardDescription chain_of_4210() {
    sim::BoardDescription d;
    d.operation = sim::ChainOperation::jtag;
    d.devices.assign(kChainLength, sim::erased_device(*find_row_by_model("zanKMR4210")));
    return d;
}

// The board, the chip in front of it, the cable and the engine, with a fuse file and its setup.
struct Bench {
    explicit Bench(std::uint64_t round_trip_us) : board(chain_of_4210()) {
        auto link = std::make_unique<sim::SimulatedFt232h>(board, sim::Ft232hOptions{.round_trip_us = round_trip_us});
        chip = link.get();
        if (auto opened = FtdiCable::open(std::move(link), board, FtdiLayout{})) cable = std::move(*opened);
        if (!cable) return;
        engine = std::make_unique<Engine>(*cable);
        device_ops = install_device_operations(*engine);
        holder = stream::install_stream_operations(*engine);
        engine->select_lpt_port(1);
        const DeviceEntry& device = device_row(*find_row_by_model("zanKMR4210"));
        std::ofstream out(jed.path(), std::ios::binary);
        write_jedec_file(
            out,
            {.device = device, .fuses = random_fuse_map(device, 7), .design_name = "ftdi.jed", .created = std::tm{}});
        std::ofstream setup(dld.path(), std::ios::binary);
        // JPV: a zanKMR4210 has an ISP code only, so a setup of PV rows builds a stream for an ISP chain,
        // whose identification step a JTAG chain never answers.
        for (int k = 0; k < kChainLength; ++k) setup << "4210  JPV  " << jed.path() << "\n";
    }
    EngineResult run(EngineOp op, int position = 0, const std::string& file = {}) {
        return engine->run_operation(static_cast<std::int16_t>(position), op,
                                     file.empty() ? std::nullopt : std::optional<std::string_view>(file));
    }

    sim::SimulatedBoard board;
    sim::SimulatedFt232h* chip = nullptr;
    std::unique_ptr<FtdiCable> cable;
    std::unique_ptr<Engine> engine;
    std::shared_ptr<const DeviceOperationOutputs> device_ops;
    std::shared_ptr<stream::StreamHolder> holder;
    bench::ScratchFile jed{"ftdi-bench", ".jed"}, dld{"ftdi-bench", ".dld"};
};

struct Tally {
    std::uint64_t clocks = 0, edge_reads = 0, pin_reads = 0, round_trips = 0, waits = 0, waited_ms = 0;
    static Tally of(const Bench& b) {
        const MpsseCounts& e = b.cable->encoder_counts();
        const FtdiCounts& c = b.cable->counts();
        return {e.clocks, e.edge_reads, e.pin_reads, c.round_trips, c.waits, c.waited_ms};
    }
};

using Result = bench::CableRun;

Result result_of(const Tally& a, const Tally& b, double board_us, std::uint64_t round_trip_us) {
    const double clocks = static_cast<double>(b.clocks - a.clocks);
    const double read_bytes = std::ceil(static_cast<double>(b.edge_reads - a.edge_reads) / 8) +
                              static_cast<double>(b.pin_reads - a.pin_reads);
    const double least_trips = static_cast<double>(b.waits - a.waits) +
                               std::ceil(read_bytes / static_cast<double>(FtdiLayout{}.receive_fifo_bytes));
    Result r;
    r.measured = true;
    r.board_us = board_us;
    r.floor_us = clocks * sim::kFt232hTckPeriodNs / 1000.0 + 1000.0 * static_cast<double>(b.waited_ms - a.waited_ms) +
                 least_trips * static_cast<double>(round_trip_us);
    r.round_trips = static_cast<double>(b.round_trips - a.round_trips);
    r.bits = clocks;
    return r;
}

struct Case {
    const char* name;
    bool stream;
    std::uint64_t round_trip_us;
};
const Case kCases[] = {{"stream-250us", true, 250},
                       {"one-by-one-250us", false, 250},
                       {"stream-1ms", true, 1000},
                       {"one-by-one-1ms", false, 1000}};
Result g_results[std::size(kCases)];

void measure(benchmark::State& state, std::size_t index) {
    const Case& c = kCases[index];
    for (auto _ : state) {
        Bench b(c.round_trip_us);
        if (!b.cable) return state.SkipWithError("the simulated FT232H did not open");
        if (c.stream && (b.engine->get_daisychain_elements() != result::kOk ||
                         b.run(EngineOp::stream_build, 0, b.dld.path()) != result::kOk))
            return state.SkipWithError("the stream did not build");
        const Tally before = Tally::of(b);
        const std::uint64_t start = b.board.virtual_time_us();
        bool ok = true;
        EngineResult why = result::kOk;
        if (c.stream) {
            why = b.run(EngineOp::stream_run);
            ok = why == result::kOk;
        } else {
            for (int p = 1; p <= kChainLength && ok; ++p)
                ok = b.engine->get_daisychain_elements() == result::kOk &&
                     b.run(EngineOp::program_and_verify, p, b.jed.path()) == result::kOk;
        }
        if (!ok || !b.board.events().empty() || b.chip->hung())
            return state.SkipWithError(("the run failed (" + std::to_string(why) + "): " + b.cable->problem() +
                                        (b.board.events().empty() ? "" : b.board.events().front().text))
                                           .c_str());
        g_results[index] =
            result_of(before, Tally::of(b), static_cast<double>(b.board.virtual_time_us() - start), c.round_trip_us);
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (std::size_t k = 0; k < std::size(kCases); ++k)
        benchmark::RegisterBenchmark((std::string("ftdi_4210x8_") + kCases[k].name).c_str(),
                                     [k](benchmark::State& s) { measure(s, k); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* names[std::size(kCases)];
    for (std::size_t k = 0; k < std::size(kCases); ++k) names[k] = kCases[k].name;
    return bench::report_cable_runs("ftdi", names, g_results, "clocks");
}
