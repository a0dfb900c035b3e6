// svf play on the simulated board: CPU per TCK cycle of an exported chain (4210, 5110QN, 6320X,
// Program & Verify of pseudo-random maps), against the port path's cost per port write (the engine's
// instruction layer stepping the same board). A TCK cycle is two writes and at most one read, so the
// player is held to the cost of three port accesses: ratio at most 3.
#include <benchmark/benchmark.h>

#include <sstream>

#include "bench/bench_summary.h"
#include "catalog/device_facts.h"
#include "engine/chain_driver.h"
#include "engine/instruction_layer.h"
#include "jedec/random_map.h"
#include "sim/simulated_board.h"
#include "svf/cable_lines.h"
#include "svf/svf_export.h"
#include "svf/svf_reader.h"

namespace {

using namespace torvex;

// Two benchmarks drive a simulated JTAG chain of these three devices, and main divides the CPU
// time per counted unit of one by that of the other. svf_play exports a programming job as SVF
// text in memory, parses it once and plays the result on a fresh board in each iteration, adding
// up TCK cycles. port_path steps a board of the same chain through a ChainDriver and adds up port
// writes. Each hands its total over as a counter that per() finds by name, so the counter strings
// must agree with those main asks for.
const char* const kChain[] = {"4210", "5110QN", "6320X"};

sim::BoardDescription chain_board() {
    sim::BoardDescription board;
    board.operation = sim::ChainOperation::jtag;
    for (const char* model : kChain) board.devices.push_back(sim::erased_device(*find_row_by_model(model)));
    return board;
}

svf::File exported_chain() {
    // Sized in full before the rows are made: each export row holds a pointer into this vector, so
    // growing it later could leave those pointers dangling.
    std::vector<JedecImage> images(3);
    std::vector<svf::ExportRow> rows;
    for (int i = 0; i < 3; ++i) {
        const int row = *find_row_by_model(kChain[i]);
        images[static_cast<std::size_t>(i)].fuses =
            random_fuse_map(device_row(row), 40 + static_cast<std::uint64_t>(i));
    }
    for (int i = 0; i < 3; ++i)
        rows.push_back({*find_row_by_model(kChain[i]), svf::RowWork::program_and_verify, "bench",
                        &images[static_cast<std::size_t>(i)], false});
    std::ostringstream out;
    svf::write_svf_export(rows, "bench", out);
    const std::string text = out.str();
    return *svf::read_svf(std::span<const char>(text.data(), text.size()));
}

// Counts the writes it passes on to the board.
class CountingBoard : public PortIo, public Clock {
public:
    explicit CountingBoard(sim::SimulatedBoard& board) : board_(board) {}
    std::uint8_t read(std::uint16_t a) override { return board_.read(a); }
    void write(std::uint16_t a, std::uint8_t v) override {
        ++writes;
        board_.write(a, v);
    }
    std::uint32_t now_ms() override { return board_.now_ms(); }
    void wait_ms(std::uint32_t ms) override { board_.wait_ms(ms); }
    // Reads pass through uncounted, so the CPU time they take is spread over the writes.
    std::uint64_t writes = 0;

private:
    sim::SimulatedBoard& board_;
};

void svf_play(benchmark::State& state) {
    const svf::File file = exported_chain();
    std::uint64_t cycles = 0;
    for (auto _ : state) {
        // The clock stands still while the board is built, so only the play is charged. A new
        // board per iteration lets every play start on erased devices.
        state.PauseTiming();
        sim::SimulatedBoard board(chain_board());
        state.ResumeTiming();
        svf::CableLines lines(Signals(board, board, 0x378, 0x379));
        const svf::PlayOutcome played = svf::play_svf(file, lines);
        if (!played.ok()) state.SkipWithError("the exported chain did not play");
        cycles += played.stats.tck_cycles;
    }
    // kAvgIterations divides the total by the iteration count, which puts it on the same footing
    // as the per-iteration CPU time that per() divides by it.
    state.counters["cycles"] = benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kAvgIterations);
}

void port_path(benchmark::State& state) {
    sim::SimulatedBoard board(chain_board());
    CountingBoard port(board);
    EngineContext context;
    context.data_port = 0x378;
    context.status_port = 0x379;
    context.chain_length = 3;
    context.chain_map = {};
    // The map runs against the order of kChain: entries 0, 1 and 2 get table rows 25, 21 and 1
    // (6320X, 5110QN, 4210). Row numbers end at 25, so they fit the int8_t.
    for (int i = 0; i < 3; ++i)
        context.chain_map[static_cast<std::size_t>(2 - i)] = static_cast<std::int8_t>(*find_row_by_model(kChain[i]));
    context.jtag_flag = 1;
    Trace trace;
    ChainDriver driver(port, port, context, trace);
    move_to_idle(driver);
    move_to_next_state(driver);
    for (auto _ : state) {
        for (int position = 1; position <= 3; ++position) {
            context.current_position = static_cast<std::int16_t>(position);
            // One iteration shifts 3 positions x 64 rounds x 80 bits = 15360 alternating data
            // bits, besides 192 instruction loads.
            for (int i = 0; i < 64; ++i) {
                load_instruction(driver, Instruction::data_register_shift);
                move_to_next_state(driver);
                Signals s = driver.signals();
                for (int b = 0; b < 80; ++b) (b & 1) ? clock_1(s) : clock_0(s);
                clock_0_mode(s);
                move_to_next_state(driver);
            }
        }
    }
    state.counters["writes"] = benchmark::Counter(static_cast<double>(port.writes), benchmark::Counter::kAvgIterations);
}

// Gives CPU time per counted unit, in the time unit the run was registered with. A missing run, a
// missing counter or a count of zero gives -1, which main turns into a failure before it divides.
double per(const benchmark::BenchmarkReporter::Run* run, const char* counter) {
    if (run == nullptr) return -1;
    const auto found = run->counters.find(counter);
    if (found == run->counters.end() || found->second.value <= 0) return -1;
    return run->GetAdjustedCPUTime() / found->second.value;
}

}  // namespace

int main(int argc, char** argv) {
    // Both runs need the same unit for the ratio to hold, and nanoseconds for the printed line to
    // be true.
    benchmark::RegisterBenchmark("svf_play", svf_play)->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("port_path", port_path)->Unit(benchmark::kNanosecond);
    benchmark::Initialize(&argc, argv);
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    constexpr bench::Target kTarget{bench::Goal::at_most, 3.0};
    const double per_cycle = per(reporter.find("svf_play"), "cycles");
    const double per_write = per(reporter.find("port_path"), "writes");
    if (per_cycle <= 0 || per_write <= 0) return bench::print_failure("svf-play-per-tck-vs-port-write", kTarget);
    std::printf("svf play: %.2f ns CPU per TCK cycle; port path: %.2f ns CPU per port write\n", per_cycle, per_write);
    return bench::print_summary("svf-play-per-tck-vs-port-write", per_cycle / per_write, 2, "writes/TCK", kTarget);
}
