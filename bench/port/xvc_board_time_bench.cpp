// Programming over XVC with a round trip modelled in the board's time: 8 x zanKMR4210 in a JTAG chain,
// served by the board's own XVC session in process, each shift answered after a modelled round trip of
// 250 us (a USB or LAN hop: a write and a read) and of 1 ms. Measured in the board's time: the stream's
// Run, and Program & Verify one device at a time. The floor is the wire's own time (the engine's TCK
// cycles at the served period, the pulses it waits) plus the round trips the transfers need at the least
// (its cycles cut into shifts of what getinfo offers). Target: at most 1.5 times the floor. Beside it, the
// round trips per clocked data bit (target at most 1/64).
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
#include "port/xvc_cable.h"
#include "sim/serve/xvc.h"
#include "sim/simulated_board.h"
#include "stream/stream_operations.h"

namespace {

using namespace torvex;

constexpr int kDevices = 8;

// The served session in process: every message with an answer costs the board a round trip.
class ModelledLink final : public ByteLink {
public:
    ModelledLink(sim::SimulatedBoard& board, std::uint64_t round_trip_us)
        : board_(board), session_(board), round_trip_us_(round_trip_us) {}
    std::expected<void, LinkError> send(std::span<const char> bytes) override {
        const std::size_t before = replies_.size();
        session_.feed(bytes, replies_);
        if (replies_.size() > before) {
            board_.pass_time_us(round_trip_us_);
            ++round_trips;
        }
        return {};
    }
    std::expected<std::size_t, LinkError> receive_some(std::span<char> into, int) override {
        if (at_ == replies_.size()) return std::unexpected(LinkError{LinkError::Kind::timeout, 0, {}});
        const std::size_t n = std::min(into.size(), replies_.size() - at_);
        std::copy_n(replies_.data() + at_, n, into.data());
        at_ += n;
        if (at_ == replies_.size()) replies_.clear(), at_ = 0;
        return n;
    }
    std::string peer() const override { return "modelled"; }
    std::uint64_t round_trips = 0;

private:
    sim::SimulatedBoard& board_;
    sim::XvcSession session_;
    std::uint64_t round_trip_us_;
    std::string replies_;
    std::size_t at_ = 0;
};

struct Rig {
    explicit Rig(std::uint64_t round_trip_us) : board(description()) {
        auto owned = std::make_unique<ModelledLink>(board, round_trip_us);
        link = owned.get();
        cable = std::move(*XvcCable::open(std::move(owned), board));
        engine = std::make_unique<Engine>(*cable);
        device_ops = install_device_operations(*engine);
        holder = stream::install_stream_operations(*engine);
        engine->select_lpt_port(1);
        const DeviceEntry& device = device_row(*find_row_by_model("zanKMR4210"));
        std::ofstream out(jed.path(), std::ios::binary);
        write_jedec_file(
            out,
            {.device = device, .fuses = random_fuse_map(device, 3), .design_name = "bench.jed", .created = std::tm{}});
        // JPV: a zanKMR4210 has an ISP code only, so a setup of PV rows builds a stream for an ISP chain,
        // whose identification step a JTAG chain never answers.
        std::string setup;
        for (int k = 0; k < kDevices; ++k) setup += "4210  JPV  " + jed.path() + "\n";
        std::ofstream(dld.path(), std::ios::binary) << setup;
    }
    static sim::BoardDescription description() {
        sim::BoardDescription d;
        d.operation = sim::ChainOperation::jtag;
        for (int k = 0; k < kDevices; ++k) d.devices.push_back(sim::erased_device(*find_row_by_model("zanKMR4210")));
        return d;
    }
    EngineResult op(EngineOp o, const std::string& file = {}, int position = 0) {
        return engine->run_operation(static_cast<std::int16_t>(position), o,
                                     file.empty() ? std::nullopt : std::optional<std::string_view>(file));
    }

    sim::SimulatedBoard board;
    ModelledLink* link = nullptr;
    std::unique_ptr<XvcCable> cable;
    std::unique_ptr<Engine> engine;
    std::shared_ptr<const DeviceOperationOutputs> device_ops;
    std::shared_ptr<stream::StreamHolder> holder;
    bench::ScratchFile jed{"xvc-bench", ".jed"}, dld{"xvc-bench", ".dld"};
};

using Measured = bench::CableRun;

// What the cable did between two of its counts.
Measured account(const Rig& rig, const XvcCounts& from, std::uint64_t from_trips, double board_us,
                 std::uint64_t round_trip_us) {
    const XvcCounts& to = rig.cable->counts();
    const double engine_cycles = static_cast<double>((to.cycles - to.held_cycles) - (from.cycles - from.held_cycles));
    const double waited_us = 1000.0 * static_cast<double>(to.waited_ms - from.waited_ms);
    const double least_trips = std::ceil(engine_cycles / rig.cable->shift_bits());
    Measured m;
    m.board_us = board_us;
    m.floor_us = engine_cycles * sim::kXvcTckPeriodNs / 1000.0 + waited_us + least_trips * round_trip_us;
    m.round_trips = static_cast<double>(rig.link->round_trips - from_trips);
    m.bits = engine_cycles;
    m.measured = true;
    return m;
}

struct Case {
    const char* name;
    bool stream;
    std::uint64_t round_trip_us;
};
std::vector<Case> g_cases;
std::vector<Measured> g_measured;

void measure(benchmark::State& state, std::size_t index) {
    const Case& c = g_cases[index];
    for (auto _ : state) {
        Rig rig(c.round_trip_us);
        if (c.stream && (rig.engine->get_daisychain_elements() != result::kOk ||
                         rig.op(EngineOp::stream_build, rig.dld.path()) != result::kOk)) {
            state.SkipWithError("the stream did not build");
            return;
        }
        const XvcCounts from = rig.cable->counts();
        const std::uint64_t trips = rig.link->round_trips;
        const std::uint64_t start = rig.board.virtual_time_us();
        if (c.stream) {
            if (const EngineResult r = rig.op(EngineOp::stream_run); r != result::kOk)
                return state.SkipWithError(
                    ("stream run failed: " + std::to_string(r) + " " + rig.cable->problem()).c_str());
        } else {
            for (int p = 1; p <= kDevices; ++p)
                if (rig.engine->get_daisychain_elements() != result::kOk ||
                    rig.op(EngineOp::program_and_verify, rig.jed.path(), p) != result::kOk)
                    return state.SkipWithError("Program & Verify failed");
        }
        g_measured[index] =
            account(rig, from, trips, static_cast<double>(rig.board.virtual_time_us() - start), c.round_trip_us);
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_cases = {{"stream-250us", true, 250},
               {"one-by-one-250us", false, 250},
               {"stream-1ms", true, 1000},
               {"one-by-one-1ms", false, 1000}};
    g_measured.resize(g_cases.size());
    for (std::size_t k = 0; k < g_cases.size(); ++k)
        benchmark::RegisterBenchmark((std::string("xvc_4210x8_") + g_cases[k].name).c_str(),
                                     [k](benchmark::State& s) { measure(s, k); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<const char*> names;
    for (const Case& c : g_cases) names.push_back(c.name);
    return bench::report_cable_runs("xvc", names, g_measured, "data bits");
}
