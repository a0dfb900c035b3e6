// The chain-wide stream on the simulated board, in the board's virtual time (1 us a port access): the
// time a Run takes against its floor (the erase and program pulses it must wait plus the fewest port
// accesses its clocked bits need: SCLK up and down per bit, SDI only when it changes, one SDO read per
// compared bit), target at most 1.2, for 1, 8 and 60 identical devices and a chain of every family; beside
// it the speed-up over programming the same chain one device at a time, measured the same way.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "bench/stream/stream_bench_rig.h"

namespace {

using namespace torvex;

struct ChainCase {
    const char* name;
    std::vector<std::string> models;
};

struct Measured {
    bool ok = false;
    double stream_us = 0, floor_us = 0, one_by_one_us = 0;
    std::uint64_t edges = 0;
};

std::vector<ChainCase> g_cases;
std::vector<Measured> g_measured;

double board_time_us(const bench::ChainBench& c) {
    return static_cast<double>(c.board->virtual_time_us());
}

void measure(benchmark::State& state, std::size_t index) {
    const ChainCase& chain = g_cases[index];
    Measured& m = g_measured[index];
    for (auto _ : state) {
        bench::ChainBench streamed(chain.models);
        if (streamed.op(EngineOp::stream_build, streamed.file.path()) != result::kOk) {
            state.SkipWithError("the stream did not build");
            return;
        }
        streamed.port->reset();
        const double start = board_time_us(streamed);
        if (streamed.op(EngineOp::stream_run) != result::kOk) {
            state.SkipWithError("the stream did not program the chain");
            return;
        }
        m.stream_us = board_time_us(streamed) - start;
        m.floor_us = streamed.port->floor_us();
        m.edges = streamed.port->edges;

        bench::ChainBench single(chain.models);
        const double single_start = board_time_us(single);
        for (int p = 1; p <= static_cast<int>(chain.models.size()); ++p) {
            if (single.engine->get_daisychain_elements() != result::kOk ||
                single.op(EngineOp::program_and_verify, single.jed_of_row[static_cast<std::size_t>(p - 1)], p) !=
                    result::kOk) {
                state.SkipWithError("a device did not program one by one");
                return;
            }
        }
        m.one_by_one_us = board_time_us(single) - single_start;
        m.ok = true;
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_cases = {
        {"4210x1", {"4210"}},
        {"4210x8", std::vector<std::string>(8, "4210")},
        {"4210x60", std::vector<std::string>(60, "4210")},
        {"mixed", {"4210", "5110", "26M08", "WXS07", "4240", "6320", "4220X"}},
    };
    g_measured.resize(g_cases.size());
    for (std::size_t k = 0; k < g_cases.size(); ++k)
        benchmark::RegisterBenchmark((std::string("stream_run_") + g_cases[k].name).c_str(),
                                     [k](benchmark::State& s) { measure(s, k); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    constexpr bench::Target kTarget{bench::Goal::at_most, 1.2};
    int status = 0;
    for (std::size_t k = 0; k < g_cases.size(); ++k) {
        const Measured& m = g_measured[k];
        const std::string name = std::string("stream-board-time-vs-floor-") + g_cases[k].name;
        if (!m.ok) {
            status |= bench::print_failure(name.c_str(), kTarget);
            continue;
        }
        std::printf(
            "%s: stream %.3f s on the board, floor %.3f s, %llu clock edges; one device at a time %.3f s, "
            "speed-up %.2fx\n",
            g_cases[k].name, m.stream_us / 1e6, m.floor_us / 1e6, static_cast<unsigned long long>(m.edges),
            m.one_by_one_us / 1e6, m.one_by_one_us / m.stream_us);
        status |= bench::print_summary(name.c_str(), m.stream_us / m.floor_us, 3, "ratio", kTarget);
    }
    return status;
}
