// The chain doctor on a healthy 60-device chain, without --deep: the board time one diagnosis takes
// (virtual time on the simulated board: every port access 1 us, every wait its milliseconds), ISP and
// IEEE 1149.1, the slower of the two held against 0.2 s. The real CPU time per diagnosis is in the table.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/bench_summary.h"
#include "doctor/doctor.h"
#include "engine/engine.h"
#include "sim/simulated_board.h"

namespace {

using namespace torvex;

std::vector<int> sixty_rows(sim::ChainOperation operation) {
    // ISP: the three families; IEEE 1149.1: zanKMR parts, the one with an IDCODE among them.
    const std::vector<int> isp{1, 3, 12, 17, 18, 25};
    const std::vector<int> jtag{1, 3, 12, 21, 9, 5};
    const std::vector<int>& models = operation == sim::ChainOperation::jtag ? jtag : isp;
    std::vector<int> rows;
    for (int i = 0; i < kMaxChainLength; ++i) rows.push_back(models[static_cast<std::size_t>(i) % models.size()]);
    return rows;
}

double board_seconds[2] = {0, 0};

void diagnose_sixty(benchmark::State& state, sim::ChainOperation operation) {
    const std::vector<int> rows = sixty_rows(operation);
    sim::BoardDescription description;
    description.operation = operation;
    for (int row : rows) description.devices.push_back(sim::erased_device(row));
    for (auto _ : state) {
        state.PauseTiming();
        sim::SimulatedBoard board(description);
        Engine engine(board, board);
        engine.select_lpt_port(1);
        state.ResumeTiming();
        const doctor::Diagnosis d = doctor::diagnose(engine, {.expected_rows = rows});
        if (!d.ok() || d.devices_found != kMaxChainLength) {
            state.SkipWithError("the doctor did not find a healthy chain of 60 devices");
            break;
        }
        const double seconds = static_cast<double>(board.virtual_time_us()) / 1e6;
        board_seconds[operation == sim::ChainOperation::jtag ? 1 : 0] = seconds;
        state.counters["board_s"] = seconds;
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("doctor_60_isp", diagnose_sixty, sim::ChainOperation::isp)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("doctor_60_jtag", diagnose_sixty, sim::ChainOperation::jtag)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    constexpr bench::Target kTarget{bench::Goal::below, 0.2};
    if (reporter.find("doctor_60_isp") == nullptr || reporter.find("doctor_60_jtag") == nullptr)
        return bench::print_failure("doctor-60-healthy-board-time", kTarget);
    return bench::print_summary("doctor-60-healthy-board-time", std::max(board_seconds[0], board_seconds[1]), 3, "s",
                                kTarget);
}
